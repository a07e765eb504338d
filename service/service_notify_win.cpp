#include "service/service_notify.h"
#include "service/windows_service.h"

// Windows' service manager knows starting, running and stopping; it has no
// watchdog and shows no state line.
namespace service {

void NotifyReady() { windows::ReportState(SERVICE_RUNNING); }

void NotifyWatchdog() {}

void NotifyStatus(std::string_view) {}

void NotifyStopping() { windows::ReportState(SERVICE_STOP_PENDING); }

void NotifyOwed() {}

std::optional<std::chrono::microseconds> WatchdogInterval() {
  return std::nullopt;
}

}  // namespace service
