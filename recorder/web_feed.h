// The page's view of the plant, from the broker's messages as they come:
// the stations' states through the plant model (which checks and bounds
// every message), the alarm states published under
// `<prefix>/<station>/alarm/<condition>`, and each event, into the shared
// WebState as JSON. Lives on the thread that reads the broker.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "plant/plant_model.h"

namespace recorder {

class WebState;

class WebFeed {
 public:
  WebFeed(QString prefix, WebState& state);

  // One message from the broker; `nowMs` is the wall clock's milliseconds
  // since the epoch.
  void Take(const QByteArray& topic, const QByteArray& payload,
            std::int64_t nowMs);
  // A message whose payload was over the reading client's bound.
  void TakeTooLarge(const QByteArray& topic) {
    model_.CountDropped(plant::Fault::kTooLarge, topic);
    ++outcomes_["dropped"];
  }
  // After a batch: the alarm list and the counts go out once.
  void Flush();

  const plant::PlantModel& Model() const { return model_; }

 private:
  struct PublishedAlarm {
    QJsonObject state;  // as published: state, who, note, time
  };
  struct Counts {
    std::uint64_t events = 0;
    double lastEventSeconds = 0;
  };
  bool TakeAlarm(const QByteArray& topic, const QByteArray& payload);
  void Publish(int row);
  QJsonArray StationAlarms(const plant::Station& s) const;

  QString prefix_;
  WebState& state_;
  plant::PlantModel model_;
  std::map<QString, std::map<QString, PublishedAlarm>> published_;
  std::map<QString, Counts> counts_;
  std::map<std::string, std::uint64_t> outcomes_;
  bool alarmsChanged_ = true;
};

}  // namespace recorder
