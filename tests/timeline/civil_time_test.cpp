/*
 * Checks the conversion between calendar fields and seconds from the start of 1970, in both
 * directions, and the check that tells a real moment from an impossible one. The expected seconds
 * are fixed constants, so results must not vary with the machine's time zone.
 */
#include "timeline/civil_time.h"

#include <gtest/gtest.h>

namespace timeline {
namespace {

TEST(CivilTime, KnownMomentsAndBack) {
  struct Case {
    CivilTime civil;
    Seconds seconds;
  };
  // The rows cover both signs and the leap rules: 1 March 1900 is 59 days after 1 January, since
  // 1900 has no 29 February.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2010, 1, 21, 14, 5, 9}, 1264082709},
      {{2000, 2, 29, 23, 59, 59}, 951868799},
      {{1900, 3, 1, 0, 0, 0}, -2203891200},
      {{2255, 12, 31, 0, 0, 0}, 9025171200},
  };
  for (const Case& c : cases) {
    const CivilTime& t = c.civil;
    EXPECT_EQ(SecondsOf(t.year, t.month, t.day, t.hour, t.minute, t.second),
              c.seconds);
    const CivilTime back = CivilOf(c.seconds);
    EXPECT_EQ(back.year, t.year);
    EXPECT_EQ(back.month, t.month);
    EXPECT_EQ(back.day, t.day);
    EXPECT_EQ(back.hour, t.hour);
    EXPECT_EQ(back.minute, t.minute);
    EXPECT_EQ(back.second, t.second);
  }
}

TEST(CivilTime, BrokenDownTimeCountsOn) {
  std::tm moment{};  // all zero: 31 December 1899, as mktime would read it
  EXPECT_EQ(SecondsOf(moment), SecondsOf(1899, 12, 31, 0, 0, 0));
  moment.tm_year = 110;
  moment.tm_mon = 12;  // month 13: January of the next year
  moment.tm_mday = 1;
  EXPECT_EQ(SecondsOf(moment), SecondsOf(2011, 1, 1, 0, 0, 0));
}

TEST(CivilTime, ValidMomentHoldsOnlyCalendarDates) {
  EXPECT_TRUE(ValidMoment(2008, 2, 29, 0, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 2, 29, 0, 0, 0));
  // A century is a leap year only when 400 divides it, hence 2100 fails and 2000 passes.
  EXPECT_FALSE(ValidMoment(2100, 2, 29, 0, 0, 0));
  EXPECT_TRUE(ValidMoment(2000, 2, 29, 0, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 4, 31, 0, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 0, 1, 0, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 13, 1, 0, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 1, 0, 0, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 1, 1, 24, 0, 0));
  EXPECT_FALSE(ValidMoment(2009, 1, 1, 0, 60, 0));
  EXPECT_FALSE(ValidMoment(2009, 1, 1, 0, 0, 60));
  // A valid moment also yields its seconds.
  EXPECT_EQ(ValidMoment(2009, 12, 31, 23, 59, 59),
            SecondsOf(2009, 12, 31, 23, 59, 59));
}

}  // namespace
}  // namespace timeline
