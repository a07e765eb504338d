// What a station's publishing side takes: the publisher implements it, and
// StationFeed drives it from what the station reports.
#pragma once

#include <array>
#include <string>

#include "mqtt/station_events.h"

namespace mqtt {

class StationSink {
 public:
  virtual ~StationSink() = default;
  virtual void SetLine(const LineStatus& line) = 0;
  virtual void SetInput(const InputStatus& input) = 0;
  virtual void SetDump(const Dump& dump) = 0;
  // The relay names as they are now (a sink that names nothing ignores it).
  virtual void SetNames(const std::array<std::string, i18n::kInputCount>&) {}
  virtual void Publish(const LogEvent& event) = 0;
  // The same for an event the caller gives up: a publisher can keep it
  // without a copy.
  virtual void Publish(LogEvent&& event) {
    Publish(static_cast<const LogEvent&>(event));
  }
};

}  // namespace mqtt
