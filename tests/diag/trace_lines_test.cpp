// The lines of the raw input trace.
#include "diag/trace_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Checks the exact text that four formatting functions return for a byte, sixteen states, an
// arrival time and three raw bytes. Each table pairs an input with its whole expected line, so
// blanks and suffixes count too. A final loop puts every byte value in each of the three positions
// to show that no unprintable character gets through.
struct ByteCase {
  std::uint8_t value;
  const char* line;
};
void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.line; }

class ByteLine : public ::testing::TestWithParam<ByteCase> {};

TEST_P(ByteLine, IsTheDecimalValueThenNum) {
  EXPECT_EQ(diag::ByteLine(GetParam().value), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ByteLine,
    ::testing::Values(ByteCase{0, "0num"}, ByteCase{7, "7num"},
                      ByteCase{10, "10num"}, ByteCase{49, "49num"},
                      ByteCase{100, "100num"}, ByteCase{128, "128num"},
                      ByteCase{255, "255num"}),
    [](const auto& info) { return "Byte" + std::to_string(info.param.value); });

struct StatesCase {
  std::array<int, 16> states;
  const char* line;
};
void PrintTo(const StatesCase& c, std::ostream* os) { *os << c.line; }

class StatesLine : public ::testing::TestWithParam<StatesCase> {};

TEST_P(StatesLine, IsSixteenDigitsInputOneFirst) {
  EXPECT_EQ(diag::StatesLine(GetParam().states), GetParam().line);
}

// The empty initializer zeroes the whole array. The digits also form the test name, so each case
// needs different states: googletest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(
    States, StatesLine,
    ::testing::Values(
        StatesCase{{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                   "1111111111111111"},
        StatesCase{{}, "0000000000000000"},
        StatesCase{{0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
                   "0111111111111110"},
        StatesCase{{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                   "1000000000000001"}),
    [](const auto& info) { return "States" + std::string(info.param.line); });

TEST(ArrivalLine, IsTimeBlankDate) {
  EXPECT_EQ(diag::ArrivalLine("14:05:09", "21.01.2010"), "14:05:09 21.01.2010");
}

struct InputStringCase {
  const char* name;
  std::uint8_t b1, b2, b3;
  const char* line;
};
void PrintTo(const InputStringCase& c, std::ostream* os) { *os << c.name; }

class InputStringLine : public ::testing::TestWithParam<InputStringCase> {};

TEST_P(InputStringLine, ShowsTheThreeBytesThenInputString) {
  const auto& c = GetParam();
  EXPECT_EQ(diag::InputStringLine(c.b1, c.b2, c.b3), c.line);
}

// Bytes from blank (0x20) to tilde (0x7e) appear as themselves; the others become a backslash, an
// x and two lowercase hex digits. The doubled backslash is one character, so a line feed is
// expected as four visible characters.
INSTANTIATE_TEST_SUITE_P(
    Bytes, InputStringLine,
    ::testing::Values(
        InputStringCase{"Printable", '3', 'A', 'z', "3Az input string"},
        InputStringCase{"BlankAndTilde", ' ', '~', '0', " ~0 input string"},
        InputStringCase{"Zeros", '1', 0, 0, "1\\x00\\x00 input string"},
        InputStringCase{"LineBreaks", '\n', '\r', 0x0b,
                        "\\x0a\\x0d\\x0b input string"},
        InputStringCase{"HighBytes", 0xff, 0x80, 0xd0,
                        "\\xff\\x80\\xd0 input string"},
        InputStringCase{"DeleteAndUnitSeparator", 0x7f, 0x1f, 0x09,
                        "\\x7f\\x1f\\x09 input string"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the bytes, the line holds printable ASCII only: it never breaks,
// and never holds a byte that is not valid UTF-8 on its own.
TEST(InputStringLine, NeverHoldsAControlCharacterOrAHighByte) {
  // An int, because a std::uint8_t counter would wrap from 255 to 0 and never reach 256.
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    for (const std::string& line :
         {diag::InputStringLine(b, 0, 0), diag::InputStringLine('1', b, 0),
          diag::InputStringLine('1', 0, b)}) {
      // As unsigned char a high byte reads as 128 to 255 even where plain char is signed, so the
      // upper bound catches it.
      for (unsigned char c : line) {
        ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "byte " << v << ": " << line;
      }
    }
  }
}

}  // namespace
