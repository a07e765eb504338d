// The alarm list above the stations: every alarm that is not normal (and
// every shelved or out-of-service one), one row each: priority, since,
// station, condition, state, who acknowledged. Unacknowledged first, then
// by priority, the newest first.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "i18n/texts.h"
#include "plant/alarm_book.h"

class AlarmList : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column {
    kPriority = 0,
    kSince,
    kStation,
    kCondition,
    kState,
    kWho,
    kColumnCount
  };
  enum Role {
    kAlarmRole = Qt::UserRole + 1,  // int: the alarm's index in the book
    kLookRole,                      // int: AlarmLook::Code()
  };

  // `inputName` gives the name a station published for input n.
  AlarmList(const plant::AlarmBook& book,
            std::function<QString(const QString& station, int input)> inputName,
            QObject* parent = nullptr);

  void SetLanguage(i18n::Language language);
  // The book changed: the rows are made anew.
  void Rebuild();
  // The alarm shown in `row`.
  int AlarmAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
  int RowOf(int alarm) const;

  // Texts, also for the notifications and the detail.
  static QString ConditionText(const plant::Alarm& a, const QString& inputName,
                               i18n::Language language);
  static QString StateText(const plant::Alarm& a, i18n::Language language);
  static QString TimeText(std::int64_t at);
  static QString SinceText(const plant::Alarm& a, i18n::Language language);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role) const override;

 private:
  const plant::AlarmBook& book_;
  std::function<QString(const QString&, int)> inputName_;
  i18n::Language language_ = i18n::lgLatvian;
  std::vector<int> rows_;
};

// Draws a row in its alarm's look; the blinking's phase comes from
// `lit`, asked at each paint.
class AlarmDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  AlarmDelegate(std::function<bool()> lit, std::function<bool()> blinking,
                QObject* parent = nullptr)
      : QStyledItemDelegate(parent),
        lit_(std::move(lit)),
        blinking_(std::move(blinking)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  // Tooltips as plain text, whatever a station published.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view,
                 const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  std::function<bool()> lit_;
  std::function<bool()> blinking_;
};
