/*
 * Checks how typed text becomes a 32-bit integer and how a period in seconds becomes timer
 * milliseconds. Tables of accepted and refused texts feed the parameterized tests, so a new case
 * is a new row. Refusals are compared with the whole exception message, so a change of wording
 * fails here too.
 */
#include "station/int_conversion.h"

#include <gtest/gtest.h>

#include <ostream>

#include "station/auto_save_period.h"
#include "tests/support/case_name.h"

namespace {

struct Good {
  const char* text;
  std::int32_t value;
};
// GoogleTest finds this overload by argument-dependent lookup and shows a failing row as "9600" ->
// 9600 instead of raw bytes.
void PrintTo(const Good& g, std::ostream* os) {
  *os << '"' << g.text << "\" -> " << g.value;
}

class StrToIntAccepts : public ::testing::TestWithParam<Good> {};

TEST_P(StrToIntAccepts, GivesTheValue) {
  EXPECT_EQ(StrToInt(GetParam().text), GetParam().value);
}

// The sign is applied before the range check: -$80000000 is INT32_MIN and fits, while $80000000
// without the minus is refused below. Test names must be unique, so CaseName has to keep "9600"
// and "  9600" apart.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntAccepts,
    ::testing::Values(Good{"9600", 9600}, Good{"  9600", 9600}, Good{"+8", 8},
                      Good{"-21600", -21600}, Good{"007", 7}, Good{"0", 0},
                      Good{"$1F", 31}, Good{"x1f", 31}, Good{"X1F", 31},
                      Good{"0x1F", 31}, Good{"0X1f", 31}, Good{"-$10", -16},
                      Good{" +0x10", 16}, Good{"2147483647", 2147483647},
                      Good{"-2147483648", INT32_MIN},
                      Good{"$7FFFFFFF", INT32_MAX},
                      Good{"-$80000000", INT32_MIN}),
    [](const auto& info) { return CaseName(info.param.text); });

class StrToIntRefuses : public ::testing::TestWithParam<const char*> {};

TEST_P(StrToIntRefuses, QuotingTheTextAsTyped) {
  const std::string text = GetParam();
  try {
    StrToInt(text);
    FAIL() << "accepted '" << text << "'";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()),
              "'" + text + "' is not a valid integer value");
  }
}

// Spaces may lead but not trail, and a tab may not lead. Hex digits get no wraparound: $FFFFFFFF
// is refused, not read as -1.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRefuses,
                         ::testing::Values("", " ", "9600 ", "96 00", "-", "+",
                                           "$", "0x", "x", "12a", "1.5", "--1",
                                           "+-1", "\t8", "2147483648",
                                           "-2147483649", "$80000000",
                                           "$FFFFFFFF", "99999999999999999999",
                                           "٣", "1e3"),
                         [](const auto& info) { return CaseName(info.param); });

TEST(AutoSavePeriod, IsTheSecondsInMilliseconds) {
  EXPECT_EQ(AutoSavePeriodMs(21600), 21600000);
  EXPECT_EQ(AutoSavePeriodMs(1), 1000);
  EXPECT_EQ(AutoSavePeriodMs(0), 0);
  EXPECT_EQ(AutoSavePeriodMs(2147483), 2147483000);
}

// 2147483 s gives 2147483000 ms, which still fits in 32 signed bits; 2147484 s would give
// 2147484000, past the limit of 2147483647.
TEST(AutoSavePeriod, BelowZeroOrBeyondTheTimerIsAnError) {
  for (std::int32_t seconds : {-1, 2147484, INT32_MAX, INT32_MIN}) {
    try {
      AutoSavePeriodMs(seconds);
      FAIL() << seconds;
    } catch (const EPeriodError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The auto-save period " + std::to_string(seconds) +
                    " s is out of range (0 to 2147483 s)");
    }
  }
}

// The message in each language names the seconds typed and the largest.
TEST(AutoSavePeriod, TheRangeErrorFollowsTheLanguage) {
  const std::pair<i18n::Language, const char*> cases[] = {
      {i18n::lgLatvian,
       "Automātiskās saglabāšanas periods -5 s ir ārpus robežām (0 līdz "
       "2147483 s)"},
      {i18n::lgRussian,
       "Период автосохранения -5 с вне допустимых пределов (от 0 до 2147483 "
       "с)"},
      {i18n::lgEnglish,
       "The auto-save period -5 s is out of range (0 to 2147483 s)"},
  };
  for (const auto& [language, text] : cases) {
    try {
      AutoSavePeriodMs(-5, language);
      // Unlike FAIL, this does not leave the test, so the remaining languages are still checked.
      ADD_FAILURE() << language;
    } catch (const EPeriodError& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
}

}  // namespace
