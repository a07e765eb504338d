/*
 * Presents the alarm book as a table and paints its cells. Rebuild picks and sorts the alarms to
 * show and stores their book indexes in rows_, while data reads the alarm itself from the book at
 * each request. Rebuild therefore has to follow each change of the book, or views keep old rows
 * and are not told to repaint. AlarmDelegate gets a cell's look through the model as an integer
 * code and combines it with the current blink phase. The static text functions also serve the
 * desk's notifications.
 */
#include "plantview/alarm_list.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <algorithm>

#include "i18n/format.h"
#include "i18n/plant_texts.h"
#include "mqtt/broker_input.h"
#include "plantview/alarm_look.h"
#include "station/qt_text.h"
#include "timeline/civil_time.h"
#include "widgets/plain_tooltip.h"

namespace {

QString Fill(i18n::Text format, const QString& a, const QString& b = {}) {
  const std::string first = a.toStdString();
  const std::string second = b.toStdString();
  return QString::fromStdString(i18n::FormatText(format, {first, second}));
}

// A suppressed alarm stays listed even when its state is normal; otherwise it would have no row
// from which to end the suppression.
bool Shown(const plant::Alarm& a) {
  return a.status.state != plant::AlarmState::kNormal ||
         a.status.suppression != plant::Suppression::kNone;
}

}  // namespace

AlarmList::AlarmList(const plant::AlarmBook& book,
                     std::function<QString(const QString&, int)> inputName,
                     QObject* parent)
    : QAbstractTableModel(parent),
      book_(book),
      inputName_(std::move(inputName)) {}

// The rows stay the same, so announcing changed headers and cells is enough. An empty table has no
// last cell to name in dataChanged, hence the test.
void AlarmList::SetLanguage(i18n::Language language) {
  if (language == language_) return;
  language_ = language;
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
  if (!rows_.empty()) {
    emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1,
                                        kColumnCount - 1));
  }
}

// Collects the alarms to show, sorts them and compares the result with the rows already held, so
// that the model is reset only when rows appear, vanish or move.
void AlarmList::Rebuild() {
  std::vector<int> rows;
  const auto& alarms = book_.Alarms();
  for (std::size_t i = 0; i < alarms.size(); ++i) {
    if (Shown(alarms[i])) rows.push_back(static_cast<int>(i));
  }
  // Tuples compare from left to right and false sorts before true: unsuppressed first, then
  // unacknowledged, then the lower priority value. Negating since puts the newest first: 200
  // becomes -200 and precedes 100, while an unknown 0 falls behind both. The index at the end
  // makes each rank unique, so equal alarms cannot swap places between rebuilds.
  const auto rank = [&](int i) {
    const plant::Alarm& a = alarms[static_cast<std::size_t>(i)];
    const bool quiet = a.status.suppression != plant::Suppression::kNone;
    return std::make_tuple(quiet, !a.status.Unacknowledged(),
                           static_cast<int>(a.priority), -a.since, a.station,
                           i);
  };
  std::sort(rows.begin(), rows.end(),
            [&](int l, int r) { return rank(l) < rank(r); });
  // The same rows may still have new contents, so the cells are announced as changed. Avoiding a
  // reset here lets a view keep its selection.
  if (rows == rows_) {
    if (!rows_.empty()) {
      emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1,
                                          kColumnCount - 1));
    }
    return;
  }
  // rows_ may be replaced only between these two calls, as views must not read the model while its
  // rows change.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Turns a book index into a table row by linear search; -1 means that the alarm is not listed at
// present.
int AlarmList::RowOf(int alarm) const {
  const auto it = std::find(rows_.begin(), rows_.end(), alarm);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// The input name is used for kInput alone; the other kinds have fixed texts, and callers pass an
// empty name for them.
QString AlarmList::ConditionText(const plant::Alarm& a,
                                 const QString& inputName,
                                 i18n::Language language) {
  switch (a.condition.kind) {
    case plant::ConditionKind::kOffline:
      return FromUtf8(i18n::PlantConditionOffline[language]);
    case plant::ConditionKind::kLineLost:
      return FromUtf8(i18n::PlantConditionLineLost[language]);
    case plant::ConditionKind::kNoReport:
      return FromUtf8(i18n::PlantConditionNoReport[language]);
    case plant::ConditionKind::kInput:
      break;
  }
  return Fill(i18n::PlantConditionInputFormat[language],
              QString::number(a.condition.input), inputName);
}

// Takes seconds. The date follows the system's short format, while the time is written with 24
// hours whatever the locale.
QString AlarmList::TimeText(std::int64_t at) {
  const timeline::CivilTime c = timeline::CivilOf(at);
  return QLocale::system().toString(QDate(c.year, c.month, c.day),
                                    QLocale::ShortFormat) +
         u' ' + QTime(c.hour, c.minute, c.second).toString(u"HH:mm:ss");
}

// A time of zero or less means that the start is not known.
QString AlarmList::SinceText(const plant::Alarm& a, i18n::Language language) {
  return a.since > 0 ? TimeText(a.since)
                     : FromUtf8(i18n::PlantSinceUnknown[language]);
}

// Suppression goes before the alarm's state: an active alarm that is shelved reads as shelved
// until its end time, not as active.
QString AlarmList::StateText(const plant::Alarm& a, i18n::Language language) {
  switch (a.status.suppression) {
    case plant::Suppression::kShelved:
      return Fill(i18n::PlantShelvedUntilFormat[language],
                  TimeText(a.status.shelvedUntil));
    case plant::Suppression::kOutOfService:
      return FromUtf8(i18n::PlantOutOfServiceText[language]);
    case plant::Suppression::kNone:
      break;
  }
  // The state's numeric value is the table row, so a state added to the enumeration needs its text
  // at the same position.
  return FromUtf8(
      i18n::PlantAlarmStateTexts[static_cast<int>(a.status.state)][language]);
}

// A valid parent is a cell, and cells of a flat table have no children. Answering with the row
// count there would make the table look like a tree.
int AlarmList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AlarmList::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

// Goes from table row to book index to alarm. Display, tooltip and accessible text share one
// string, so the tooltip gives in full what the delegate may have elided.
QVariant AlarmList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int alarm = rows_[static_cast<std::size_t>(index.row())];
  const plant::Alarm& a = book_.Alarms()[static_cast<std::size_t>(alarm)];
  // This is the index in the book, which the desk's methods expect, not the row, which changes
  // with the sorting.
  if (role == kAlarmRole) return alarm;
  // The look travels as a plain integer, and the delegate turns it back with AlarmLook::OfCode.
  if (role == kLookRole) return LookOf(a.status, a.priority).Code();
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole &&
      role != Qt::AccessibleTextRole) {
    return {};
  }
  switch (index.column()) {
    case kPriority:
      return FromUtf8(
          i18n::PlantPriorityTexts[static_cast<int>(a.priority)][language_]);
    case kSince:
      return SinceText(a, language_);
    case kStation:
      return mqtt::ShownText(a.station);
    // The station's name for an input is looked up for input conditions only, as the other kinds
    // have no input number to ask about.
    case kCondition:
      return ConditionText(
          a,
          a.condition.kind == plant::ConditionKind::kInput
              ? mqtt::ShownText(inputName_(a.station, a.condition.input))
              : QString(),
          language_);
    case kState:
      return StateText(a, language_);
    case kWho:
      return mqtt::ShownText(a.AcknowledgedBy());
    default:
      return {};
  }
}

// Only the horizontal header has texts, taken in the current language at each request, so
// headerDataChanged is enough to switch them.
QVariant AlarmList::headerData(int section, Qt::Orientation orientation,
                               int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kPriority:
      return FromUtf8(i18n::PlantAlarmPriorityColumn[language_]);
    case kSince:
      return FromUtf8(i18n::PlantAlarmSinceColumn[language_]);
    case kStation:
      return FromUtf8(i18n::PlantStationColumn[language_]);
    case kCondition:
      return FromUtf8(i18n::PlantAlarmConditionColumn[language_]);
    case kState:
      return FromUtf8(i18n::PlantAlarmStateColumn[language_]);
    case kWho:
      return FromUtf8(i18n::PlantAlarmWhoColumn[language_]);
    default:
      return {};
  }
}

// Paints the alarm's background, then the selection over part of it, then the text. Phase and
// blinking setting are asked for at each paint, so a repaint is all that a new phase needs.
void AlarmDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  const AlarmLook look =
      AlarmLook::OfCode(index.data(AlarmList::kLookRole).toInt());
  const bool lit = lit_();
  const bool blinking = blinking_();
  const bool selected = option.state & QStyle::State_Selected;
  QRect r = option.rect;
  if (selected) {
    // The selection keeps the alarm's colour at its edges.
    alarm_look::Paint(*painter, r, look, lit, blinking);
    // Four pixels above and below stay in the alarm's colour: in a row 24 pixels high the
    // highlight covers the middle 16.
    r = r.adjusted(0, 4, 0, -4);
    painter->fillRect(r, option.palette.brush(QPalette::Highlight));
  } else {
    alarm_look::Paint(*painter, r, look, lit, blinking);
  }
  QColor pen = option.palette.color(selected ? QPalette::HighlightedText
                                             : QPalette::Text);
  if (!selected) {
    // An invalid colour means that the look has no text colour of its own, and the palette's
    // stays. A selected row skips this to remain readable on the highlight.
    if (const QColor t = alarm_look::Text(look, lit, blinking); t.isValid()) {
      pen = t;
    }
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  // The view uses the same painter for other cells, so pen and font are restored afterwards.
  painter->save();
  painter->setPen(pen);
  QFont font = option.font;
  // Bold depends on the kind of look and not on the phase, so the text keeps its width while
  // blinking. The elision below measures with this same font.
  if (look.kind == AlarmLookKind::kBlinking) font.setBold(true);
  painter->setFont(font);
  // Leaves four pixels free on each side: a column 100 wide has 92 for text, and the elision uses
  // that width.
  const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
  // Plain text, elided to the column: a published name is never markup.
  painter->drawText(
      textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
      QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
  painter->restore();
}

bool AlarmDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                              const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
  // The base class gets the event only if ShowPlainToolTip returns false.
  return ShowPlainToolTip(event, view, index, option.rect) ||
         QStyledItemDelegate::helpEvent(event, view, option, index);
}
