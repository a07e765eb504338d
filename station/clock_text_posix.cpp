#include "station/clock_text.h"

std::tm LocalTimeOf(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

ClockText ClockTextOf(const std::tm& local) {
  ClockText text;
  char buf[128];
  std::size_t n = std::strftime(buf, sizeof buf, "%x", &local);
  text.date.assign(buf, n);
  n = std::strftime(buf, sizeof buf, "%X", &local);
  text.time.assign(buf, n);
  text.moment = local;
  return text;
}
