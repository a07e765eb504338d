/*
 * Tells systemd the service's state through sd_notify, which does nothing when no notify socket is
 * set.
 */
#include <systemd/sd-daemon.h>

#include "recorder/service_notify.h"

namespace recorder {

void NotifyReady() { sd_notify(0, "READY=1"); }
void NotifyStopping() { sd_notify(0, "STOPPING=1"); }
void NotifyWatchdog() { sd_notify(0, "WATCHDOG=1"); }
void NotifyStatus(const std::string& line) {
  sd_notifyf(0, "STATUS=%s", line.c_str());
}

std::optional<std::chrono::milliseconds> WatchdogPeriod() {
  uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return std::nullopt;
  // systemd gives microseconds: 30,000,000 becomes 30,000 ms.
  return std::chrono::milliseconds(usec / 1000);
}

}  // namespace recorder
