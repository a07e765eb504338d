#include <systemd/sd-daemon.h>

#include <string>

#include "service/service_notify.h"

namespace service {

namespace {

void Notify(const std::string& state) {
  // A manager that is not there, or gone, is no fault of the station's.
  [[maybe_unused]] const int ignored = sd_notify(0, state.c_str());
}

}  // namespace

void NotifyReady() { Notify("READY=1"); }

void NotifyWatchdog() { Notify("WATCHDOG=1"); }

void NotifyStatus(std::string_view text) {
  // One line: a line break would end the field.
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  Notify("STATUS=" + line);
}

void NotifyStopping() { Notify("STOPPING=1"); }

std::optional<std::chrono::microseconds> WatchdogInterval() {
  uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return std::nullopt;
  return std::chrono::microseconds(usec);
}

}  // namespace service
