// The page's view of the plant, from the broker's messages as they come:
// the stations' states through the plant model (which checks and bounds
// every message), their alarms through the same alarm book as the plant
// view (conditions from the states, operators' decisions from the alarm
// topics), and each event, into the shared WebState as JSON. Lives on the
// thread that reads the broker.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "plant/alarm_book.h"
#include "plant/plant_model.h"

namespace recorder {

class WebState;

class WebFeed {
 public:
  WebFeed(QString prefix, WebState& state);

  // One message from the broker, taken at `now`; `retained` when the
  // broker kept it from before.
  void Take(const QByteArray& topic, const QByteArray& payload,
            const QDateTime& now, bool retained = false);
  // Shelvings that end, stations that fell silent.
  void Tick(const QDateTime& now);
  // A message whose payload was over the reading client's bound.
  void TakeTooLarge(const QByteArray& topic) {
    model_.CountDropped(plant::Fault::kTooLarge, topic);
    ++outcomes_["dropped"];
  }
  // After a batch: each changed station, the alarm list and the counts go
  // out once, and the streams are woken once.
  void Flush();

  const plant::PlantModel& Model() const { return model_; }

 private:
  // The events of one run already seen: every seq up to `contiguous`, and
  // those above it. A replayed or redelivered event counts once.
  struct RunSeen {
    QString run;
    std::int64_t contiguous = 0;
    std::set<std::int64_t> above;
  };
  struct Counts {
    std::uint64_t events = 0;
    double lastEventSeconds = 0;
    std::deque<RunSeen> runs;  // the latest few
  };
  // Whether the event `id` ("<run>:<seq>") is new to the station.
  static bool FirstSight(Counts& c, const QString& id);
  // Marks the station's JSON to be built anew at the next Flush.
  void Publish(int row) { dirty_.insert(row); }
  void Build(int row);
  void TakeChanges(const std::vector<plant::AlarmBook::Change>& changes);
  QJsonArray StationAlarms(const QString& station) const;

  QString prefix_;
  WebState& state_;
  plant::PlantModel model_;
  plant::AlarmBook book_;
  std::map<QString, Counts> counts_;
  std::map<std::string, std::uint64_t> outcomes_;
  bool alarmsChanged_ = true;
  std::set<int> dirty_;  // rows changed since the last Flush
};

}  // namespace recorder
