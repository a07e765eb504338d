// A station's detail in the plant view: its inputs over time since the
// plant view started (the timeline module's model, fed from the states the
// station published) and its recent events as log lines; the inputs to
// watch are ticked here; its alarms' history since the view started.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "plant/plant_model.h"
#include "timeline/run_timeline.h"
#include "widgets/timeline_view.h"

class AlarmDesk;
class PlantTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;

class PlantDetail : public QWidget {
  Q_OBJECT

 public:
  PlantDetail(const plant::PlantModel& model, int station, PlantTable& table,
              std::function<std::int64_t()> now, i18n::Language language,
              QWidget* parent = nullptr);

  int Station() const { return station_; }
  // The station changed: the new states and events are taken.
  void Update();
  void SetLanguage(i18n::Language language);

  const timeline::RunTimeline& Timeline() const { return run_; }
  TimelineView* View() const { return view_; }
  QPlainTextEdit* Events() const { return events_; }
  QCheckBox* WatchBox(int input) const { return watch_.at(input - 1); }
  // The station's alarms since the view started, from `alarms`.
  void SetAlarms(const AlarmDesk* alarms);
  QPlainTextEdit* AlarmHistory() const { return alarmHistory_; }
  // When input n is in alarm: never, or in state 1 or 0 (item data -1, 1,
  // 0); the operator's choice is told by abnormalChosen.
  QComboBox* AbnormalBox(int input) const { return abnormal_.at(input - 1); }

 signals:
  void abnormalChosen(const QString& station, int input, int state);

 private:
  const plant::Station& ShownStation() const {
    return model_.Stations()[station_];
  }

  const plant::PlantModel& model_;
  int station_;
  PlantTable& table_;
  std::function<std::int64_t()> now_;
  i18n::Language language_;
  timeline::RunTimeline run_;
  std::uint64_t historyTaken_ = 0;
  std::uint64_t eventsTaken_ = 0;
  TimelineView* view_;
  QLabel* eventsLabel_;
  QPlainTextEdit* events_;
  QLabel* watchLabel_;
  QLabel* abnormalLabel_;
  std::array<QComboBox*, i18n::kInputCount> abnormal_{};
  void ShowAbnormal();
  QLabel* alarmHistoryLabel_;
  QPlainTextEdit* alarmHistory_;
  const AlarmDesk* alarms_ = nullptr;
  void ShowAlarmHistory();
  std::array<QCheckBox*, i18n::kInputCount> watch_{};
};
