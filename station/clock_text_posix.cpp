#include "station/clock_text.h"

ClockText ClockTextAt(std::time_t moment) {
  ClockText text;
  std::tm local{};
  localtime_r(&moment, &local);
  char buf[128];
  std::size_t n = std::strftime(buf, sizeof buf, "%x", &local);
  text.date.assign(buf, n);
  n = std::strftime(buf, sizeof buf, "%X", &local);
  text.time.assign(buf, n);
  text.moment = local;
  return text;
}
