// The message the error display shows: a full stop is added when the last
// character sorts after ".".
#include "app/error_display.h"

#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>
#include <string>

namespace {

struct StopCase {
  const char* name;
  const char* message;
  const char* shown;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class FullStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FullStop, IsAddedOnlyAfterACharacterSortingAfterTheStop) {
  EXPECT_EQ(WithFullStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStop,
    ::testing::Values(
        StopCase{"Letter", "'x' is not a valid integer value",
                 "'x' is not a valid integer value."},
        StopCase{"CyrillicLetter", "Ошибка открытия порта",
                 "Ошибка открытия порта."},
        StopCase{"LatvianLetter", "Kļūda ierīcē", "Kļūda ierīcē."},
        StopCase{"Digit", "Error 5", "Error 5."},
        StopCase{"Slash", "C:/kelmira/", "C:/kelmira/."},
        StopCase{"Colon", "Reason:", "Reason:."},
        StopCase{"FullStop", "Port closed.", "Port closed."},
        StopCase{"Blank", "Port closed ", "Port closed "},
        StopCase{"Exclamation", "Port closed!", "Port closed!"},
        StopCase{"Parenthesis", "Port closed (COM1)", "Port closed (COM1)"},
        StopCase{"Hyphen", "Port -", "Port -"},
        StopCase{"StopAndBlank", "Неверный указатель. ",
                 "Неверный указатель. "},
        StopCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler's exception reaches the display with its full stop, and the
// handler's steps before it keep their effect.
TEST(RunGuarded, ShowsTheMessageWithItsFullStop) {
  QString shown;
  const ErrorDisplay old =
      SetErrorDisplay([&](const QString& message) { shown = message; });
  int steps = 0;
  RunGuarded([&] {
    ++steps;
    throw std::runtime_error("Ошибка открытия порта");
  });
  SetErrorDisplay(old);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(shown, QString::fromUtf8("Ошибка открытия порта."));
}

}  // namespace
