#include <langinfo.h>

#include "station/clock_text.h"

namespace {

// The locale's time format with its seconds and their separator taken out:
// "%H:%M:%S" is "%H:%M", "%I:%M:%S %p" is "%I:%M %p".
std::string WithoutSeconds(std::string format) {
  // The shorthands first, as the locale spells them.
  for (const auto& [shorthand, spelled] :
       {std::pair<std::string, std::string>{"%r", nl_langinfo(T_FMT_AMPM)},
        {"%T", "%H:%M:%S"},
        {"%X", nl_langinfo(T_FMT)}}) {
    for (std::size_t at = format.find(shorthand); at != std::string::npos;
         at = format.find(shorthand, at + spelled.size())) {
      format.replace(at, shorthand.size(), spelled);
    }
  }
  for (const char* second : {"%S", "%OS", "%ES"}) {
    const std::size_t at = format.find(second);
    if (at == std::string::npos) continue;
    std::size_t from = at;
    // The separator before it (":" or "."), where there is one.
    if (from > 0 && format[from - 1] != '%' && format[from - 1] != ' ') --from;
    format.erase(from, at - from + std::string(second).size());
    break;
  }
  return format;
}

}  // namespace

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

std::string ClockOfDayText(const std::tm& local, bool seconds) {
  const std::string format =
      seconds ? std::string("%X") : WithoutSeconds(nl_langinfo(T_FMT));
  char buf[128];
  const std::size_t n = std::strftime(buf, sizeof buf, format.c_str(), &local);
  return std::string(buf, n);
}
