// How an alarm is drawn, in the alarm list and on its station's row: an
// unacknowledged active alarm in its priority's strong colour, blinking
// once a second (filled, then a darker fill); an acknowledged one filled
// and steady; one returned but not acknowledged outlined in that colour;
// shelved or out of service in grey text. Never a pale tint.
#pragma once

#include <QColor>
#include <QRect>

#include "plant/alarm_state.h"

class QPainter;

enum class AlarmLookKind : std::uint8_t {
  kNone,
  kBlinking,  // active, not acknowledged
  kSteady,    // active, acknowledged
  kOutlined,  // returned, not acknowledged
  kQuiet,     // shelved or out of service
};

struct AlarmLook {
  AlarmLookKind kind = AlarmLookKind::kNone;
  plant::AlarmPriority priority = plant::AlarmPriority::kLow;

  bool operator==(const AlarmLook&) const = default;
  // The more urgent of two looks: priority first, then an answer wanted.
  bool MoreUrgentThan(const AlarmLook& other) const;
  // As an int for a model's role, and back.
  int Code() const {
    return static_cast<int>(kind) * 8 + static_cast<int>(priority);
  }
  static AlarmLook OfCode(int code);
};

AlarmLook LookOf(const plant::AlarmStatus& status,
                 plant::AlarmPriority priority);

namespace alarm_look {

QColor PriorityColour(plant::AlarmPriority priority);
// What a cell of that look is filled with at this moment of the blinking
// (`lit`); invalid when it is not filled.
QColor Fill(const AlarmLook& look, bool lit, bool blinking);
// The text over that fill; invalid: the palette's.
QColor Text(const AlarmLook& look, bool lit, bool blinking);
// Draws the look's fill or outline into `rect`.
void Paint(QPainter& painter, const QRect& rect, const AlarmLook& look,
           bool lit, bool blinking);

}  // namespace alarm_look
