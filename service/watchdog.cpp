#include "service/watchdog.h"

#include <algorithm>

#include "service/service_notify.h"

namespace service {

Watchdog::Watchdog(QObject* parent) : QObject(parent) {
  const auto interval = WatchdogInterval();
  if (!interval) return;
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const auto half = std::max<milliseconds::rep>(
      1, duration_cast<milliseconds>(*interval / 2).count());
  // A QTimer counts in int milliseconds; a longer interval is fed more
  // often than needed, which does no harm.
  timer_.setInterval(
      static_cast<int>(std::min<milliseconds::rep>(half, 24 * 60 * 60 * 1000)));
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [] { NotifyWatchdog(); });
  timer_.start();
  NotifyWatchdog();
}

}  // namespace service
