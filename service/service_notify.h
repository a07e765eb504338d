// What the service tells the service manager that started it (systemd's
// sd_notify protocol on Linux): ready, alive, its state in one line, and
// stopping. Every call does nothing when no manager listens.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace service {

// Once the station runs (its journal recovered, its run started).
void NotifyReady();
// The loop is alive; sent at half the watchdog interval.
void NotifyWatchdog();
// A one-line state, shown by the manager ("waiting for /dev/ttyUSB0").
void NotifyStatus(std::string_view text);
// The service saves and ends.
void NotifyStopping();
// No call waits for the manager: READY, STOPPING or WATCHDOG that its full
// socket refused are owed and go with the next message; this sends them
// now (the service calls it every second).
void NotifyOwed();

// The manager's watchdog interval for this process; none when it watches
// none.
std::optional<std::chrono::microseconds> WatchdogInterval();

}  // namespace service
