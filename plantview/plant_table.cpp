/*
 * Presents the plant's stations as table rows, then orders, filters and paints them. PlantTable
 * reads the model directly but keeps its own row count, which Refresh raises, so a new station
 * shows only after the views have been told of it. PlantOrder sorts by the rank and id roles and
 * filters by the display texts. PlantLampDelegate paints from the lamp, live and alarm roles.
 * Watch marks are kept by station id, so they can be set before a station is known; alarms are
 * kept by row, which equals the station's index in the model.
 */
#include "plantview/plant_table.h"

#include <QColor>
#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QTime>
#include <algorithm>

#include "i18n/plant_texts.h"
#include "mqtt/broker_input.h"
#include "station/qt_text.h"
#include "timeline/civil_time.h"
#include "widgets/input_lamps.h"
#include "widgets/plain_tooltip.h"

namespace {

const QColor kNotLiveText{0x80, 0x80, 0x80};

QString ChangeText(std::int64_t at) {
  // A time of 0 gives a null text, which LastChangeText turns into an empty one.
  if (at == 0) return {};
  const timeline::CivilTime c = timeline::CivilOf(at);
  // The user's short date and a time to the second; QLocale needs no look
  // at the time zone, which the C library's formats take at every call.
  const QLocale locale = QLocale::system();
  return locale.toString(QDate(c.year, c.month, c.day), QLocale::ShortFormat) +
         u' ' + QTime(c.hour, c.minute, c.second).toString(u"HH:mm:ss");
}

}  // namespace

PlantTable::PlantTable(const plant::PlantModel& model, QObject* parent)
    : QAbstractTableModel(parent), model_(model) {}

void PlantTable::SetLanguage(i18n::Language language) {
  if (language == language_) return;
  language_ = language;
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
  if (shown_ > 0) {
    emit dataChanged(index(0, 0), index(shown_ - 1, kColumnCount - 1));
  }
}

// Call this after the model has changed, with the indices of the changed stations. Rows are only
// ever appended, so a row stays valid as a station index. New rows go in first, so that the
// signals below can refer to them.
void PlantTable::Refresh(const std::vector<int>& changed) {
  const int total = static_cast<int>(model_.Stations().size());
  if (total > shown_) {
    beginInsertRows({}, shown_, total - 1);
    shown_ = total;
    alarmed_.resize(static_cast<std::size_t>(total));
    endInsertRows();
  }
  // Many rows at once (the start, a burst): one signal for their span, so
  // the order and the view take them in one pass.
  if (changed.size() > 16) {
    // The span may take in unchanged rows: 17 changes between rows 3 and 900 give a single signal
    // for 3 to 900.
    const auto [low, high] =
        std::minmax_element(changed.begin(), changed.end());
    emit dataChanged(index(*low, 0), index(*high, kColumnCount - 1));
    return;
  }
  for (int row : changed) {
    // A row not yet shown is skipped, since the views do not know it.
    if (row >= 0 && row < shown_) RowChanged(row);
  }
}

void PlantTable::RowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

QString PlantTable::LastChangeText(int station) const {
  // The text is made once per change: the system's date and time formats
  // cost a look at the time zone every time.
  const std::int64_t at = model_.Stations()[station].lastChange;
  if (static_cast<std::size_t>(station) >= changeTexts_.size()) {
    changeTexts_.resize(static_cast<std::size_t>(station) + 1);
  }
  auto& [cachedAt, text] = changeTexts_[station];
  if (cachedAt != at || text.isNull()) {
    cachedAt = at;
    text = ChangeText(at);
    // A null text marks a slot that has not been made yet. Without this, a station with no change
    // so far would have its text made again on each call.
    if (text.isNull()) text = QLatin1String("");
  }
  return text;
}

bool PlantTable::Watched(int station) const {
  return watched_.contains(model_.Stations()[station].id);
}

bool PlantTable::WatchedInput(int station, int input) const {
  return watchedInputs_.contains(
      InputKey(model_.Stations()[station].id, input));
}

// True if the station itself or at least one of its inputs is watched. The second set saves a
// search through the input keys.
bool PlantTable::WatchesAnything(int station) const {
  const QString& id = model_.Stations()[station].id;
  return watched_.contains(id) || watchedInputStations_.contains(id);
}

// Derives the set of stations from the input keys, so it must run after each change to
// watchedInputs_. The id is cut at the last '/', which keeps an id that contains one whole:
// "hall/3/12" gives "hall/3".
void PlantTable::CountInputStations() {
  watchedInputStations_.clear();
  for (const QString& key : watchedInputs_) {
    watchedInputStations_.insert(key.left(key.lastIndexOf(u'/')));
  }
}

void PlantTable::SetWatched(const QString& id, bool watched) {
  // Without a real change there is no WatchChanged, so setting the same value twice is harmless to
  // listeners.
  if (watched == watched_.contains(id)) return;
  if (watched) {
    watched_.insert(id);
  } else {
    watched_.remove(id);
  }
  // The id may belong to a station that the model or the views do not have yet. The mark is kept
  // all the same and shows once the row appears.
  if (const std::optional<int> row = model_.Find(id); row && *row < shown_) {
    RowChanged(*row);
  }
  emit WatchChanged();
}

void PlantTable::SetWatchedInput(const QString& id, int input, bool watched) {
  const QString key = InputKey(id, input);
  if (watched == watchedInputs_.contains(key)) return;
  if (watched) {
    watchedInputs_.insert(key);
  } else {
    watchedInputs_.remove(key);
  }
  // No row is signalled, as no cell shows the watched inputs; the watch column reflects only the
  // station's own mark.
  CountInputStations();
  emit WatchChanged();
}

// Replaces both lists at once. Unlike the single setters it does not emit WatchChanged, so a
// listener is not told of lists set this way.
void PlantTable::SetWatchLists(QSet<QString> stations, QSet<QString> inputs) {
  watched_ = std::move(stations);
  watchedInputs_ = std::move(inputs);
  CountInputStations();
  if (shown_ > 0) {
    emit dataChanged(index(0, kWatch), index(shown_ - 1, kWatch));
  }
}

bool PlantTable::Alarmed(int station) const {
  return station >= 0 && static_cast<std::size_t>(station) < alarmed_.size() &&
         alarmed_[station].unacknowledged;
}

// A row with no alarm entry gets the default look, kNone, which has neither fill nor outline.
AlarmLook PlantTable::LookOfRow(int station) const {
  if (station < 0 || static_cast<std::size_t>(station) >= alarmed_.size()) {
    return {};
  }
  return alarmed_[station].look;
}

// May come before Refresh has shown the station: the entry is stored and the row signalled only if
// visible. An unchanged alarm returns early and causes no repaint.
void PlantTable::SetAlarm(int station, bool unacknowledged, AlarmLook look) {
  if (station < 0) return;
  if (static_cast<std::size_t>(station) >= alarmed_.size()) {
    alarmed_.resize(static_cast<std::size_t>(station) + 1);
  }
  RowAlarm& row = alarmed_[station];
  if (row.unacknowledged == unacknowledged && row.look == look) return;
  row = {unacknowledged, look};
  if (station < shown_) RowChanged(station);
}

int PlantTable::rowCount(const QModelIndex& parent) const {
  // A valid parent means a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : shown_;
}

int PlantTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QString PlantTable::StatusText(const plant::Station& s) const {
  switch (s.presence) {
    case plant::Presence::kOnline:
      return FromUtf8(i18n::PlantOnlineText[language_]);
    case plant::Presence::kOffline:
      return FromUtf8(i18n::PlantOfflineText[language_]);
    case plant::Presence::kUnknown:
      break;
  }
  return FromUtf8(i18n::PlantUnknownText[language_]);
}

QString PlantTable::LineText(const plant::Station& s) const {
  switch (s.line) {
    case plant::Line::kOk:
      return FromUtf8(i18n::PlantLineOkText[language_]);
    case plant::Line::kIdle:
      return FromUtf8(i18n::PlantLineIdleText[language_]);
    case plant::Line::kLost:
      return s.lineReason.isEmpty()
                 ? FromUtf8(i18n::PlantLineLostText[language_])
                 : FromUtf8(i18n::PlantLineLostText[language_]) +
                       QStringLiteral(": ") + mqtt::ShownText(s.lineReason);
    case plant::Line::kUnknown:
      break;
  }
  return FromUtf8(i18n::PlantUnknownText[language_]);
}

// The cases are taken in a fixed order: roles that hold for the whole row, then the lamp columns,
// which answer completely on their own, then the text colour, the watch column and the plain
// texts. A role added for the whole row belongs in the first switch, or the lamp columns would
// return nothing for it.
QVariant PlantTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  const plant::Station& s = model_.Stations()[index.row()];
  const int column = index.column();
  switch (role) {
    case kRankRole:
      return s.Rank();
    case kIdRole:
      return s.id;
    case kLiveRole:
      return s.Live();
    case kAlarmRole:
      return Alarmed(index.row());
    case kAlarmLookRole:
      return LookOfRow(index.row()).Code();
    case Qt::BackgroundRole: {
      // The alarm's strong colour, in the blinking's phase of the moment;
      // the lamps keep their own ground (the delegate draws the colour at
      // their edges), so a lamp reads the same in an alarm.
      if (column >= kFirstLamp && column < kLastChange) return {};
      const QColor fill =
          alarm_look::Fill(LookOfRow(index.row()), lit_(), blinking_());
      if (fill.isValid()) return fill;
      return {};
    }
    // The same fill as the background, but for lamp columns too, where the background role answers
    // with nothing. The delegate takes its edge colour from here.
    case kAlarmFillRole: {
      const QColor fill =
          alarm_look::Fill(LookOfRow(index.row()), lit_(), blinking_());
      if (fill.isValid()) return fill;
      return {};
    }
    default:
      break;
  }
  if (column >= kFirstLamp && column < kLastChange) {
    const plant::Input& in = s.inputs[column - kFirstLamp];
    switch (role) {
      case kLampStateRole:
        // As the main window: a lost line shows no state at all.
        return s.line == plant::Line::kLost ? InputLamp::kNoLine : in.state;
      case Qt::DisplayRole:
        return mqtt::ShownText(in.name);
      case Qt::ToolTipRole:
      case Qt::AccessibleTextRole:
        return mqtt::ShownText(in.name) + QStringLiteral(": ") +
               InputLamp::TipText(
                   s.line == plant::Line::kLost ? InputLamp::kNoLine : in.state,
                   s.Live() || s.line == plant::Line::kLost, language_);
      default:
        return {};
    }
  }
  if (role == Qt::ForegroundRole && column != kWatch &&
      (column < kFirstLamp || column >= kLastChange)) {
    // The alarm's text colour is used only over an alarm's fill. A quiet look has a text colour
    // but no fill, so it falls through to the test for a live station.
    const QColor over =
        alarm_look::Text(LookOfRow(index.row()), lit_(), blinking_());
    if (over.isValid() &&
        alarm_look::Fill(LookOfRow(index.row()), lit_(), blinking_())
            .isValid()) {
      return over;
    }
    if (!s.Live()) return kNotLiveText;
  }
  if (column == kWatch) {
    if (role == Qt::CheckStateRole) {
      return Watched(index.row()) ? Qt::Checked : Qt::Unchecked;
    }
    // The alarm mark stands beside the check box and goes away once nothing on the station is
    // unacknowledged.
    if (role == Qt::DisplayRole && Alarmed(index.row())) {
      return FromUtf8(i18n::PlantAlarmMark[language_]);
    }
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (column) {
    case kStation:
      return mqtt::ShownText(s.id);
    case kStatus:
      return StatusText(s);
    case kLine:
      return LineText(s);
    case kLastChange:
      return LastChangeText(index.row());
    default:
      return {};
  }
}

// Only ticking the watch box is an edit. SetWatched signals the changed row itself, so dataChanged
// is not emitted a second time here.
bool PlantTable::setData(const QModelIndex& index, const QVariant& value,
                         int role) {
  if (!index.isValid() || index.column() != kWatch ||
      role != Qt::CheckStateRole || index.row() >= shown_) {
    return false;
  }
  SetWatched(model_.Stations()[index.row()].id,
             value.value<Qt::CheckState>() == Qt::Checked);
  return true;
}

Qt::ItemFlags PlantTable::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Without this flag the view draws the check box but does not let it be ticked.
  if (index.column() == kWatch) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant PlantTable::headerData(int section, Qt::Orientation orientation,
                                int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section >= kFirstLamp && section < kLastChange) {
    // Inputs are numbered 1 to 16 wherever they are read.
    return QString::number(section - kFirstLamp + 1);
  }
  switch (section) {
    case kStation:
      return FromUtf8(i18n::PlantStationColumn[language_]);
    case kStatus:
      return FromUtf8(i18n::PlantStatusColumn[language_]);
    case kLine:
      return FromUtf8(i18n::PlantLineColumn[language_]);
    case kLastChange:
      return FromUtf8(i18n::PlantLastChangeColumn[language_]);
    case kWatch:
      return FromUtf8(i18n::PlantWatchColumn[language_]);
    default:
      return {};
  }
}

// --- Order and filter --------------------------------------------------------

void PlantOrder::SetFilterText(const QString& text) {
  // Trimmed, so a filter of blanks alone counts as empty and lets all rows through.
  filter_ = text.trimmed();
  invalidateFilter();
}

// The lower rank comes first and equal ranks go by id. The ids compare as text, character by
// character, so "press10" comes before "press2".
bool PlantOrder::lessThan(const QModelIndex& left,
                          const QModelIndex& right) const {
  const int a = left.data(PlantTable::kRankRole).toInt();
  const int b = right.data(PlantTable::kRankRole).toInt();
  if (a != b) return a < b;
  return left.data(PlantTable::kIdRole).toString() <
         right.data(PlantTable::kIdRole).toString();
}

// A row passes if the filter occurs in the station's shown id or in one of its input names, which
// are what the lamp columns give as display text. The status and line texts are not searched.
bool PlantOrder::filterAcceptsRow(int row, const QModelIndex& parent) const {
  if (filter_.isEmpty()) return true;
  const QAbstractItemModel* m = sourceModel();
  const auto has = [&](int column) {
    return m->index(row, column, parent)
        .data(Qt::DisplayRole)
        .toString()
        .contains(filter_, Qt::CaseInsensitive);
  };
  if (has(PlantTable::kStation)) return true;
  for (int c = PlantTable::kFirstLamp; c < PlantTable::kLastChange; ++c) {
    if (has(c)) return true;
  }
  return false;
}

// --- Lamps ------------------------------------------------------------------

void PlantLampDelegate::paint(QPainter* painter,
                              const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The watch mark's check box as the style draws it.
  if (index.column() == PlantTable::kWatch) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  // A thousand rows of twenty cells: backgrounds and texts are drawn here,
  // the texts laid out once, rather than by the style cell by cell.
  if (selected) {
    // The highlight replaces the alarm's fill, which is why a selected row gets the alarm colour
    // at its edges below.
    painter->fillRect(r, option.palette.brush(QPalette::Highlight));
  } else if (const QVariant bg = index.data(Qt::BackgroundRole); bg.isValid()) {
    painter->fillRect(r, bg.value<QColor>());
  }
  // A returned alarm, or any alarm of a selected row: its colour at the
  // row's edges.
  const bool lampColumn = index.column() >= PlantTable::kFirstLamp &&
                          index.column() < PlantTable::kLastChange;
  const AlarmLook look =
      AlarmLook::OfCode(index.data(PlantTable::kAlarmLookRole).toInt());
  const QVariant alarmFill = index.data(PlantTable::kAlarmFillRole);
  if (look.kind == AlarmLookKind::kOutlined ||
      ((selected || lampColumn) && alarmFill.isValid())) {
    // An outlined look has no fill to borrow, so its colour comes from the priority. The others
    // use the fill of the moment, so their edges blink along with the row.
    const QColor edge = look.kind == AlarmLookKind::kOutlined
                            ? alarm_look::PriorityColour(look.priority)
                            : alarmFill.value<QColor>();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 3), edge);
    // Three pixels ending on the last row inside: with top 0 and height 20, bottom() is 19 and the
    // edge covers 17 to 19.
    painter->fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), edge);
  }
  QRect textRect = r.adjusted(3, 0, -3, 0);
  if (lampColumn) {
    const int size = InputLamp::kSize;
    const QRectF lamp(r.left() + 2, r.top() + (r.height() - size) / 2, size,
                      size);
    InputLamp::Paint(*painter, lamp,
                     index.data(PlantTable::kLampStateRole).toInt(),
                     index.data(PlantTable::kLiveRole).toBool());
    // The name starts to the right of the lamp instead of at the cell's edge.
    textRect = r.adjusted(size + 5, 0, -2, 0);
  }
  const QString name = index.data(Qt::DisplayRole).toString();
  // Without a name, or in a column too narrow for one, the lamp and the edges are all there is to
  // draw.
  if (name.isEmpty() || textRect.width() <= 0) return;
  // Plain text (a published name is never taken for markup), elided to the
  // column.
  const QString key = name + u'\x1f' + QString::number(textRect.width());
  // The width is part of the key because the elided text depends on it. The separator keeps name
  // and width apart: "pump1" at 20 and "pump" at 120 would otherwise both read "pump120".
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // Resizing a column adds an entry for each new width, so the whole cache is dropped past this
    // size and refills as cells are painted.
    if (texts_.size() > 20'000) texts_.clear();  // names are bounded anyway
    QStaticText text(
        option.fontMetrics.elidedText(name, Qt::ElideRight, textRect.width()));
    text.setTextFormat(Qt::PlainText);
    // Lays the text out now, for the font that is set on the painter below; drawing with another
    // font would make Qt lay it out again.
    text.prepare(QTransform(), option.font);
    it = texts_.insert(key, text);
  }
  QColor pen = option.palette.color(selected ? QPalette::HighlightedText
                                             : QPalette::Text);
  // A selected row keeps the palette's highlighted text colour, since the alarm's was chosen for
  // the alarm's fill.
  if (!selected) {
    if (const QVariant fg = index.data(Qt::ForegroundRole); fg.isValid()) {
      pen = fg.value<QColor>();
    }
  }
  // The painter is shared with the cells drawn after this one, so its pen and font are put back.
  painter->save();
  painter->setPen(pen);
  painter->setFont(option.font);
  const QSizeF extent = it->size();
  painter->drawStaticText(
      QPointF(textRect.left(),
              textRect.top() + (textRect.height() - extent.height()) / 2),
      *it);
  painter->restore();
}

bool PlantLampDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
  // The base class handles the event only when no plain tooltip was shown; its own would let a
  // name that looks like markup be rendered as such.
  return ShowPlainToolTip(event, view, index, option.rect) ||
         QStyledItemDelegate::helpEvent(event, view, option, index);
}

// The height fits the taller of lamp and text with 4 pixels to spare. The width does not depend on
// the name; longer ones are elided in paint.
QSize PlantLampDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex&) const {
  return {InputLamp::kSize + 60,
          std::max(InputLamp::kSize + 4, option.fontMetrics.height() + 4)};
}
