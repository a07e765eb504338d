// The plant view (relay-monitor --plant): every station that publishes to
// the plant's broker, one row each, read from the broker of the [mqtt]
// settings, under the list of the plant's alarms. The only thing it writes
// there is the operator's decisions on alarms (acknowledged, shelved, out
// of service), by name. A watched station or input raises a desktop
// notification when it changes.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "plant/plant_model.h"
#include "plant/plant_subscriber.h"
#include "plantview/alarm_desk.h"
#include "plantview/decision_dialog.h"
#include "plantview/plant_table.h"

class DesktopNotifications;
class PlantDetail;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

struct PlantOptions {
  QString settingsFile;  // [mqtt]: the broker; [plant]: what is watched
  // The plant view's clock: local civil seconds (timeline::Seconds).
  std::function<std::int64_t()> now;
  plant::Limits limits;
  // Asks the operator's name and note before a decision; the dialog when
  // not set (tests answer themselves).
  std::function<std::optional<DecisionAnswer>(mqtt::AlarmDecision::Kind kind,
                                              const QString& rememberedWho,
                                              i18n::Language language)>
      askDecision;
};

class PlantWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlantWindow(PlantOptions options, QWidget* parent = nullptr);
  ~PlantWindow() override;

  // Connects to the broker; false (and the reason shown) when the settings
  // do not allow it.
  bool Start();

  void SetLanguage(i18n::Language language);

  // Messages as the subscriber hands them over (the tests and the
  // benchmark also feed it directly). A large batch (the retained states of
  // a whole plant at the start) is taken in slices, each in its own turn of
  // the event loop, so the window never stalls for long.
  void Take(const std::vector<plant::ReceivedMessage>& batch);
  // Messages taken but not yet applied.
  std::size_t Pending() const { return pending_.size() - next_; }

  const plant::PlantModel& Model() const { return model_; }
  PlantTable* Table() const { return table_; }
  PlantOrder* Order() const { return order_; }
  QTableView* View() const { return view_; }
  plant::PlantSubscriber* Subscriber() const { return subscriber_.get(); }
  // Opens the detail of a station (an index of Model().Stations()).
  void OpenDetail(int station);
  PlantDetail* Detail() const { return detail_; }
  // Acknowledges the alarms selected in the alarm list, or else those of
  // the stations selected, after asking the operator's name.
  void AcknowledgeSelected();
  // The same for a decision of any kind; false when none was made or the
  // broker did not get it.
  bool DecideSelected(mqtt::AlarmDecision::Kind kind);

  AlarmDesk* Alarms() const { return alarms_; }
  QTableView* AlarmView() const { return alarmView_; }
  i18n::Language Language() const { return language_; }

 signals:
  void alarmRaised(const QString& summary);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::vector<int> SelectedAlarms() const;
  void AlarmsChanged(const QStringList& stations);
  void LoadAlarmSettings();
  void StoreLanguage();
  // An input's alarm chosen in a detail: -1 never, else its abnormal state.
  void SetAbnormal(const QString& station, int input, int state);
  void TakeSlice();
  void BrokerStateChanged(plant::BrokerState state, const QString& detail);
  void ShowDropped();
  void ShowCount();
  void Alarm(int station, const plant::PlantModel::Result& r);
  void LoadWatchLists();
  void StoreWatchLists();

  PlantOptions options_;
  i18n::Language language_ = i18n::lgLatvian;
  plant::PlantModel model_;
  PlantTable* table_;
  PlantOrder* order_;
  QTableView* view_;
  QLineEdit* filter_;
  QLabel* broker_;
  QLabel* dropped_;
  QLabel* count_;
  QPushButton* acknowledge_;
  QPushButton* shelve_;
  QPushButton* outOfService_;
  QPushButton* restore_;
  QLabel* languageLabel_;
  QComboBox* languageBox_;
  QLabel* notSent_;
  QLabel* noBroker_;
  QTableView* alarmView_;
  AlarmDesk* alarms_ = nullptr;
  QString prefix_;
  QString operatorName_;            // remembered from the last decision
  std::vector<int> keptSelection_;  // alarms selected across a rebuild
  QString brokerName_;
  std::unique_ptr<plant::PlantSubscriber> subscriber_;
  DesktopNotifications* notifications_;
  std::uint64_t droppedShown_ = 0;
  std::vector<plant::ReceivedMessage> pending_;
  std::size_t next_ = 0;          // the first of pending_ not applied yet
  std::size_t pendingBytes_ = 0;  // what pending_ holds from next_ on
  bool slicePosted_ = false;
  std::uint64_t overflowed_ = 0;
  QByteArray firstOverflowed_;  // the topic of the first one
  PlantDetail* detail_ = nullptr;
  QTimer* reorder_;
};
