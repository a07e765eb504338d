// Writes alarm states to the broker for the page: one libmosquitto client
// on a thread of its own, each state retained at QoS 1 on
// `<prefix>/<station>/alarm/<condition>`, as the plant views write them.
#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <string>

#include "plant/plant_subscriber.h"

struct mosquitto;

namespace recorder {

class AlarmPublisher {
 public:
  AlarmPublisher(plant::BrokerLogin login, QString prefix);
  ~AlarmPublisher();
  AlarmPublisher(const AlarmPublisher&) = delete;
  AlarmPublisher& operator=(const AlarmPublisher&) = delete;

  bool Start(std::string& problem);
  void Stop();
  // Thread safe; false when the broker is not connected now.
  bool Publish(const std::string& station, const std::string& condition,
               const std::string& json);

 private:
  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnDisconnect(mosquitto*, void* self, int rc);

  plant::BrokerLogin login_;
  QString prefix_;
  mosquitto* client_ = nullptr;
  std::atomic<bool> connected_{false};
  std::mutex mutex_;
};

}  // namespace recorder
