// Date and time texts of one clock reading in the user's formats.
#pragma once

#include <ctime>
#include <string>

// One clock reading as DateText (short date) and TimeText (long time), UTF-8,
// and as local broken-down time (the log file's name takes its hour, minute
// and second, whatever the time format).
struct ClockText {
  std::string date;
  std::string time;
  std::tm moment{};
};

// POSIX: strftime's %x and %X in the user's locale; Windows: the user's
// short date (GetDateFormatEx) and time (GetTimeFormatEx).
ClockText ClockTextAt(std::time_t moment);
ClockText ClockTextNow();
// The texts of a local date and time as it reads (a moment of the device's
// memory or of the timeline), without a time zone in between.
ClockText ClockTextOf(const std::tm& local);
// `moment` as local broken-down time.
std::tm LocalTimeOf(std::time_t moment);
// The time of day of `local` in the user's time format, without its seconds
// unless `seconds`: a time axis's label, on a 12 or a 24 hour clock as the
// user's locale has it ("2:05 PM", "14:05").
std::string ClockOfDayText(const std::tm& local, bool seconds);
