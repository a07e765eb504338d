// What the service manager hears: ready, the watchdog's pings, a state
// line. Nothing where there is no manager to tell.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace recorder {

void NotifyReady();
void NotifyStopping();
void NotifyWatchdog();
void NotifyStatus(const std::string& line);
// The watchdog's period when the manager asks for pings.
std::optional<std::chrono::milliseconds> WatchdogPeriod();

}  // namespace recorder
