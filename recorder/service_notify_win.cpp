#include "recorder/service_notify.h"

namespace recorder {

// Windows' service manager is told by the service host.
void NotifyReady() {}
void NotifyStopping() {}
void NotifyWatchdog() {}
void NotifyStatus(const std::string&) {}
std::optional<std::chrono::milliseconds> WatchdogPeriod() {
  return std::nullopt;
}

}  // namespace recorder
