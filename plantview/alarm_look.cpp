/*
 * Turns an alarm's status and priority into a look, ranks looks, and draws them. LookOf picks the
 * kind of look, MoreUrgentThan compares two of them, and Fill, Text and Paint combine a look with
 * the moment's `lit` and `blinking`. Fill and the outline of a returned alarm both take their hue
 * from PriorityColour, so one priority reads the same either way. Nothing is kept between calls:
 * the blink's phase comes in with each one.
 */
#include "plantview/alarm_look.h"

#include <QPainter>

namespace {

// Only the order of the numbers counts. MoreUrgentThan uses it to break ties between equal
// priorities and to put kNone, at 0, below the rest.
int Urgency(AlarmLookKind kind) {
  switch (kind) {
    case AlarmLookKind::kBlinking:
      return 4;
    case AlarmLookKind::kOutlined:
      return 3;
    case AlarmLookKind::kSteady:
      return 2;
    case AlarmLookKind::kQuiet:
      return 1;
    case AlarmLookKind::kNone:
      break;
  }
  return 0;
}

}  // namespace

// Between two alarms that are neither quiet nor kNone, the lower priority value wins before the
// kind is looked at, so a steady kHigh can outrank a blinking kLow. Equal looks give false both
// ways.
bool AlarmLook::MoreUrgentThan(const AlarmLook& other) const {
  if (kind == AlarmLookKind::kNone || other.kind == AlarmLookKind::kNone) {
    return Urgency(kind) > Urgency(other.kind);
  }
  // Quiet ones rank below every alarm shown.
  const bool quiet = kind == AlarmLookKind::kQuiet;
  const bool otherQuiet = other.kind == AlarmLookKind::kQuiet;
  if (quiet != otherQuiet) return otherQuiet;
  if (priority != other.priority) return priority < other.priority;
  return Urgency(kind) > Urgency(other.kind);
}

// Undoes Code(): kOutlined (3) with priority value 1 is 3 * 8 + 1 = 25, and 25 / 8 = 3, 25 % 8 =
// 1. This holds while priority values stay below 8; code 0 gives kNone.
AlarmLook AlarmLook::OfCode(int code) {
  return {static_cast<AlarmLookKind>(code / 8),
          static_cast<plant::AlarmPriority>(code % 8)};
}

AlarmLook LookOf(const plant::AlarmStatus& s, plant::AlarmPriority priority) {
  AlarmLook look{AlarmLookKind::kNone, priority};
  // Suppression is tested before the state, so a shelved alarm is quiet even while active and
  // unacknowledged.
  if (s.suppression != plant::Suppression::kNone) {
    look.kind = AlarmLookKind::kQuiet;
    return look;
  }
  switch (s.state) {
    case plant::AlarmState::kActiveUnacknowledged:
      look.kind = AlarmLookKind::kBlinking;
      break;
    case plant::AlarmState::kActiveAcknowledged:
      look.kind = AlarmLookKind::kSteady;
      break;
    case plant::AlarmState::kReturnedUnacknowledged:
      look.kind = AlarmLookKind::kOutlined;
      break;
    case plant::AlarmState::kNormal:
      break;
  }
  return look;
}

namespace alarm_look {

QColor PriorityColour(plant::AlarmPriority priority) {
  switch (priority) {
    case plant::AlarmPriority::kHigh:
      return {0xc8, 0x00, 0x40};
    case plant::AlarmPriority::kMedium:
      return {0xf0, 0x78, 0x00};
    case plant::AlarmPriority::kLow:
      break;
  }
  return {0xd8, 0xb0, 0x00};
}

QColor Fill(const AlarmLook& look, bool lit, bool blinking) {
  const QColor strong = PriorityColour(look.priority);
  switch (look.kind) {
    case AlarmLookKind::kBlinking:
      // The dark half of the blink is the same hue, never a pale one.
      return !blinking || lit ? strong : strong.darker(170);
    case AlarmLookKind::kSteady:
      return strong;
    case AlarmLookKind::kOutlined:
    case AlarmLookKind::kQuiet:
    case AlarmLookKind::kNone:
      break;
  }
  return {};
}

QColor Text(const AlarmLook& look, bool lit, bool blinking) {
  switch (look.kind) {
    case AlarmLookKind::kBlinking:
    case AlarmLookKind::kSteady:
      // White goes on the dark grounds: the kHigh colour and the darker half of a blink. The
      // second test mirrors the one in Fill, so the two must change together.
      if (look.priority == plant::AlarmPriority::kHigh ||
          (look.kind == AlarmLookKind::kBlinking && blinking && !lit)) {
        return Qt::white;
      }
      return Qt::black;
    case AlarmLookKind::kQuiet:
      return {0x70, 0x70, 0x70};
    case AlarmLookKind::kOutlined:
    case AlarmLookKind::kNone:
      break;
  }
  return {};
}

void Paint(QPainter& painter, const QRect& rect, const AlarmLook& look,
           bool lit, bool blinking) {
  if (const QColor fill = Fill(look, lit, blinking); fill.isValid()) {
    painter.fillRect(rect, fill);
  }
  // With blinking off, an unacknowledged alarm has the same fill as an acknowledged one; the black
  // edge tells them apart.
  const bool outlined = look.kind == AlarmLookKind::kOutlined ||
                        (look.kind == AlarmLookKind::kBlinking && !blinking);
  if (outlined) {
    // Thick enough to be seen across a room.
    const QColor edge = look.kind == AlarmLookKind::kOutlined
                            ? PriorityColour(look.priority)
                            : QColor(Qt::black);
    constexpr int kEdge = 3;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), kEdge), edge);
    // QRect::bottom() is the last row inside: for top 0 and height 20 it is 19, so the edge starts
    // at 17 and covers 17 to 19.
    painter.fillRect(
        QRect(rect.left(), rect.bottom() - kEdge + 1, rect.width(), kEdge),
        edge);
  }
}

}  // namespace alarm_look
