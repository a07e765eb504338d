#include "station/clock_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr std::time_t kMoment = 1264082709;  // some afternoon in January 2010

TEST(ClockReading, CarriesTheLocalTimeOfTheSameMoment) {
  const std::time_t moment = kMoment;
  const std::tm local = *std::localtime(&moment);
  const ClockText clock = ClockTextAt(moment);
  EXPECT_EQ(clock.moment.tm_hour, local.tm_hour);
  EXPECT_EQ(clock.moment.tm_min, local.tm_min);
  EXPECT_EQ(clock.moment.tm_sec, local.tm_sec);
  EXPECT_EQ(clock.moment.tm_mday, local.tm_mday);
  EXPECT_FALSE(clock.date.empty());
  EXPECT_FALSE(clock.time.empty());
}

// Whatever the user's formats, the short date shows the day and the year,
// and the time its minutes and seconds, of the same moment.
TEST(ClockReading, TextsShowThatMoment) {
  const std::time_t moment = kMoment;
  const std::tm local = *std::localtime(&moment);
  const ClockText clock = ClockTextAt(moment);
  const std::string year = std::to_string(local.tm_year + 1900);
  const std::string shortYear = year.substr(2);
  EXPECT_NE(clock.date.find(shortYear), std::string::npos) << clock.date;
  EXPECT_NE(clock.date.find(std::to_string(local.tm_mday)), std::string::npos)
      << clock.date;
  char minutesSeconds[8];
  std::snprintf(minutesSeconds, sizeof minutesSeconds, "%02d:%02d",
                local.tm_min, local.tm_sec);
  EXPECT_NE(clock.time.find(minutesSeconds), std::string::npos) << clock.time;
  EXPECT_EQ(clock.date.find('\0'), std::string::npos);
  EXPECT_EQ(clock.time.find('\0'), std::string::npos);
}

// A date and time as it reads (a memory cell's, a moment of the timeline)
// has the texts the clock would give at that moment.
TEST(ClockReading, ADateAsItReadsHasTheTextsOfThatMoment) {
  const ClockText clock = ClockTextAt(kMoment);
  const ClockText same = ClockTextOf(LocalTimeOf(kMoment));
  EXPECT_EQ(same.date, clock.date);
  EXPECT_EQ(same.time, clock.time);
  // Only the fields a date and a time are made of.
  std::tm cell{};
  cell.tm_year = 2009 - 1900;
  cell.tm_mon = 3;
  cell.tm_mday = 17;
  cell.tm_hour = 9;
  cell.tm_min = 41;
  cell.tm_sec = 52;
  const ClockText text = ClockTextOf(cell);
  EXPECT_NE(text.date.find("17"), std::string::npos) << text.date;
  EXPECT_NE(text.date.find("09"), std::string::npos) << text.date;
  EXPECT_NE(text.time.find("41:52"), std::string::npos) << text.time;
}

TEST(ClockReading, NowIsTheCurrentMoment) {
  const std::time_t before = std::time(nullptr);
  const ClockText clock = ClockTextNow();
  const std::time_t after = std::time(nullptr);
  std::tm moment = clock.moment;
  const std::time_t read = std::mktime(&moment);
  EXPECT_LE(before, read);
  EXPECT_LE(read, after);
}

// A time axis reads the clock as the user's time does, 12 or 24 hours: the
// long time without its seconds, and with them where asked.
TEST(ClockOfDay, IsTheUsersTimeWithoutItsSeconds) {
  for (const int hour : {0, 9, 12, 14, 23}) {
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 31;
    moment.tm_hour = hour;
    moment.tm_min = 5;
    moment.tm_sec = 37;
    std::string time = ClockTextOf(moment).time;
    EXPECT_EQ(ClockOfDayText(moment, true), time) << hour;
    const std::size_t seconds = time.find(":37");
    ASSERT_NE(seconds, std::string::npos) << time;
    time.erase(seconds, 3);
    EXPECT_EQ(ClockOfDayText(moment, false), time) << hour;
  }
}

}  // namespace
