/*
 * Converts between calendar fields and a count of whole seconds, using integer arithmetic only.
 * Dates go through a day number in both directions, with years counted from March so that the leap
 * day comes last. SecondsOf carries out-of-range fields over, while ValidMoment refuses them
 * before it calls SecondsOf. CivilOf is the way back, and moments before 1970 work because
 * divisions round down there.
 */
#include "timeline/civil_time.h"

namespace timeline {

namespace {

constexpr std::int64_t kDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (month 1..12); the usual era arithmetic, exact for every year.
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first: year -1 belongs to era
  // -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Days before the month in a year that starts in March: April is month 1, and (153 + 2) / 5
  // gives March's 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Rounds down where / rounds towards zero: -1 by 86400 is -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30,
                                  31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

}  // namespace

Seconds SecondsOf(std::int64_t year, std::int64_t month, std::int64_t day,
                  std::int64_t hour, std::int64_t minute, std::int64_t second) {
  // Month 13 gives m0 = 12, hence January a year later; month 0 gives -1, hence December a year
  // earlier.
  const std::int64_t m0 = month - 1;
  year += FloorDiv(m0, 12);
  month = m0 - FloorDiv(m0, 12) * 12 + 1;
  const std::int64_t days = DaysFromCivil(year, month, 1) + (day - 1);
  return days * kDay + hour * 3600 + minute * 60 + second;
}

Seconds SecondsOf(const std::tm& moment) {
  return SecondsOf(std::int64_t{moment.tm_year} + 1900,
                   std::int64_t{moment.tm_mon} + 1, moment.tm_mday,
                   moment.tm_hour, moment.tm_min, moment.tm_sec);
}

CivilTime CivilOf(Seconds moment) {
  const std::int64_t days = FloorDiv(moment, kDay);
  // Never negative: moment -1 is day -1 with 86399 left, so 23:59:59 on 31 December 1969.
  const std::int64_t rest = moment - days * kDay;
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe =
      (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2);
  return {static_cast<int>(y),
          static_cast<int>(m),
          static_cast<int>(d),
          static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60),
          static_cast<int>(rest % 60)};
}

std::optional<Seconds> ValidMoment(int year, int month, int day, int hour,
                                   int minute, int second) {
  if (month < 1 || month > 12) return std::nullopt;
  // The month must have passed its check by now, as it indexes the table of month lengths.
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59) {
    return std::nullopt;
  }
  return SecondsOf(year, month, day, hour, minute, second);
}

}  // namespace timeline
