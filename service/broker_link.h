// The station's states and events to the plant's broker, when its [mqtt]
// group enables it: the publisher started from the configuration, its
// connection's ups and downs told to the journal. A build without
// libmosquitto has none.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "mqtt/broker_status.h"
#include "mqtt/mqtt_config.h"

namespace station {
class Station;
}

namespace service {

class BrokerLink {
 public:
  // A change of the connection, in the station's language.
  using Tell = std::function<void(const std::string& text,
                                  const mqtt::BrokerStatus& status)>;

  virtual ~BrokerLink() = default;
  // A clean stop: the retained state goes "offline".
  virtual void Stop() = 0;
  // Lines of an earlier run that the start wrote to `file`, told by `text`.
  virtual void Recovered(const std::string& file, const std::string& text) = 0;
};

// Starts publishing `station` as `config` says; null with `problem` set when
// it cannot start (or where this build has no broker client).
std::unique_ptr<BrokerLink> StartBrokerLink(station::Station& station,
                                            const mqtt::Config& config,
                                            BrokerLink::Tell tell,
                                            std::string& problem);

}  // namespace service
