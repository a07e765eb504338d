// The plant view's rows: one per station of the plant model, its columns the
// station's id, status, line, sixteen lamps, last change and watch mark;
// sorted so that what needs a look comes first (offline, lost), then by id,
// and narrowed by a filter on the id and the input names.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "i18n/texts.h"
#include "plant/plant_model.h"
#include "plantview/alarm_look.h"

class PlantTable : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kStation = 0,
    kStatus,
    kLine,
    kFirstLamp,
    kLastChange = kFirstLamp + i18n::kInputCount,
    kWatch,
    kColumnCount
  };
  enum Role {
    kLampStateRole = Qt::UserRole + 1,  // -1, 0 or 1
    kLiveRole,                          // bool: online with its line up
    kRankRole,                          // int: the lower, the more urgent
    kAlarmRole,                         // bool: an alarm not acknowledged
    kIdRole,                            // QString
    kAlarmLookRole,                     // int: AlarmLook::Code()
    kAlarmFillRole,  // QColor: the alarm's fill now, if it has one
  };

  explicit PlantTable(const plant::PlantModel& model,
                      QObject* parent = nullptr);

  void SetLanguage(i18n::Language language);
  i18n::Language Language() const { return language_; }

  // The model changed: rows it added appear, `changed` rows are redrawn.
  void Refresh(const std::vector<int>& changed);

  // Stations and inputs watched, by id ("id" and "id/n").
  bool Watched(int station) const;
  bool WatchedInput(int station, int input) const;
  void SetWatched(const QString& id, bool watched);
  void SetWatchedInput(const QString& id, int input, bool watched);
  const QSet<QString>& WatchedStations() const { return watched_; }
  const QSet<QString>& WatchedInputs() const { return watchedInputs_; }
  void SetWatchLists(QSet<QString> stations, QSet<QString> inputs);
  // The station or one of its inputs is watched.
  bool WatchesAnything(int station) const;

  // The station's alarms: the look of the most urgent, and whether any
  // wants an answer.
  bool Alarmed(int station) const;
  void SetAlarm(int station, bool unacknowledged, AlarmLook look = {});
  AlarmLook LookOfRow(int station) const;
  // Where the blinking's phase is read at each paint.
  void SetBlink(std::function<bool()> lit, std::function<bool()> blinking) {
    lit_ = std::move(lit);
    blinking_ = std::move(blinking);
  }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value,
               int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

  static QString InputKey(const QString& id, int input) {
    return id + u'/' + QString::number(input);
  }

 signals:
  void WatchChanged();

 private:
  QString StatusText(const plant::Station& s) const;
  QString LineText(const plant::Station& s) const;
  void RowChanged(int row);
  QString LastChangeText(int station) const;
  void CountInputStations();

  const plant::PlantModel& model_;
  i18n::Language language_ = i18n::lgLatvian;
  int shown_ = 0;  // rows the views know of
  struct RowAlarm {
    bool unacknowledged = false;
    AlarmLook look;
  };
  std::vector<RowAlarm> alarmed_;
  std::function<bool()> lit_ = [] { return true; };
  std::function<bool()> blinking_ = [] { return false; };
  QSet<QString> watched_;
  QSet<QString> watchedInputs_;
  QSet<QString> watchedInputStations_;  // ids with a watched input
  mutable std::vector<std::pair<std::int64_t, QString>> changeTexts_;
};

// The order and the filter.
class PlantOrder : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetFilterText(const QString& text);

 protected:
  bool lessThan(const QModelIndex& left,
                const QModelIndex& right) const override;
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  QString filter_;
};

// Draws the rows: a lamp column as the lamp with the look of the main
// window and the input's name as published, the other columns as their
// text; every text plain.
class PlantLampDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
  // Tooltips as plain text, whatever they hold.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view,
                 const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  mutable QHash<QString, QStaticText> texts_;
};
