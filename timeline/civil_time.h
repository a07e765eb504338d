// Moments as whole seconds of the clock's own calendar: no time zone is
// applied, so the computer's local time and a memory cell's date land on the
// same axis as they read.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace timeline {

// Seconds since 1970-01-01 00:00:00 of the proleptic Gregorian calendar.
using Seconds = std::int64_t;

struct CivilTime {
  int year, month, day, hour, minute, second;  // month 1..12, day 1..31
};

// Any field values: out-of-range ones count on (month 13 is January of the
// next year), as the arithmetic of a broken-down time does.
Seconds SecondsOf(std::int64_t year, std::int64_t month, std::int64_t day,
                  std::int64_t hour, std::int64_t minute, std::int64_t second);
Seconds SecondsOf(const std::tm& moment);
CivilTime CivilOf(Seconds moment);

// The moment of a date and time only if every field is one a calendar holds
// (month 1..12, day within its month, 0..23, 0..59, 0..59).
std::optional<Seconds> ValidMoment(int year, int month, int day, int hour,
                                   int minute, int second);

}  // namespace timeline
