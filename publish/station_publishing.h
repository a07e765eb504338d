// A station published to the plant's broker: the publisher and the link
// from the station's signals, started from the [mqtt] settings.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "mqtt/broker_status.h"
#include "mqtt/mqtt_config.h"
#include "mqtt/publisher.h"
#include "publish/station_link.h"

namespace station {
class Station;
}

class StationPublishing : public QObject {
  Q_OBJECT

 public:
  StationPublishing(station::Station& station, const mqtt::Config& config,
                    mqtt::PublisherOptions options = {},
                    QObject* parent = nullptr);
  ~StationPublishing() override;

  // Empty when publishing started; what is wrong otherwise.
  std::vector<mqtt::Problem> Start() { return publisher_.Start(); }
  // A clean stop: "offline", the queued events given their time.
  void Stop() {
    link_.Flush();
    publisher_.Stop();
  }
  // Lines of an earlier run that the start wrote to `file`, told by `text`
  // (in the station's language): a "recovery" event.
  void Recovered(const std::string& file, const std::string& text) {
    link_.Recovered(file, text);
  }
  mqtt::BrokerStatus Status() const { return publisher_.Status(); }
  mqtt::Publisher& publisher() { return publisher_; }

 signals:
  // On this object's thread.
  void statusChanged(const mqtt::BrokerStatus& status);
  void eventsLeftOut(qint64 count);

 private:
  mqtt::Publisher publisher_;
  StationLink link_;
};
