/*
 * Implements the broker link by wrapping a StationPublishing: Stop and Recovered pass straight
 * through, and each status change is put into words in the station's language and given to
 * `tell_`. The station is held by reference and must outlive the link.
 */
#include "mqtt/broker_status.h"
#include "publish/station_publishing.h"
#include "service/broker_link.h"
#include "station/station.h"

namespace service {

namespace {

class Publishing : public BrokerLink {
 public:
  Publishing(station::Station& station, const mqtt::Config& config, Tell tell)
      : station_(station),
        publishing_(station, config),
        tell_(std::move(tell)) {
    // Connected before Start can run, so changes during the start are told as well. The lambda
    // keeps `this`, and `tell_` must hold a function: calling an empty one throws.
    QObject::connect(&publishing_, &StationPublishing::statusChanged,
                     &publishing_, [this](const mqtt::BrokerStatus& status) {
                       tell_(mqtt::StatusText(station_.Language(), status),
                             status);
                     });
  }
  std::vector<mqtt::Problem> Start() { return publishing_.Start(); }
  void Stop() override { publishing_.Stop(); }
  void Recovered(const std::string& file, const std::string& text) override {
    publishing_.Recovered(file, text);
  }

 private:
  station::Station& station_;
  StationPublishing publishing_;
  Tell tell_;
};

}  // namespace

std::unique_ptr<BrokerLink> StartBrokerLink(station::Station& station,
                                            const mqtt::Config& config,
                                            BrokerLink::Tell tell,
                                            std::string& problem) {
  auto link = std::make_unique<Publishing>(station, config, std::move(tell));
  // Only the first problem is passed on; returning null destroys the link just made.
  if (const auto problems = link->Start(); !problems.empty()) {
    problem = mqtt::ProblemText(station.Language(), problems.front());
    return nullptr;
  }
  return link;
}

}  // namespace service
