// Lines of start, change and stop reports, and what they leave in
// ReportedInputState.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/report_decoder.h"
#include "tests/decoder/language_texts.h"
#include "tests/support/chunk.h"
#include "tests/support/fake_host.h"

namespace {

using Lines = std::vector<std::string>;

// State 1 comes from a cleared bit, so the state bytes 0, 0 give this string and 255, 255 the next
// one.
constexpr const char* kAllOn = "1111111111111111";
constexpr const char* kAllOff = "0000000000000000";

class StatusLogTest : public ::testing::Test {
 protected:
  // The lines written since the last call.
  Lines Take() {
    Lines taken = std::move(host.lines);
    host.lines.clear();
    return taken;
  }

  // Takes the state as a character of a digit string, not as a number.
  const char* Word(const LanguageTexts& t, char state) const {
    return state == '1' ? t.on : t.off;
  }
  // SeparatorLine, header, the 16 inputs with their states, SeparatorLine.
  Lines Listing(const LanguageTexts& t, const char* suffix,
                const std::string& states) const {
    // Always 19 lines: blank, header, 16 inputs, blank. Input n is therefore at index n + 1, which
    // the tests below rely on.
    Lines lines{" ", std::string(kDateTime) + suffix};
    for (int i = 0; i < 16; ++i) {
      lines.push_back(host.names[i] + "  " + Word(t, states[i]));
    }
    lines.push_back(" ");
    return lines;
  }
  // Inputs count from 1 here, names from 0. Unlike a listing, a change line carries date and time
  // itself and has no separators around it.
  std::string Change(const LanguageTexts& t, int input, char state) const {
    return host.names[input - 1] + "  " + Word(t, state) + "  " + kDateTime;
  }

  // Declared before the decoder, which is constructed with it; tests change its names and language
  // later and expect the next report to follow.
  FakeHost host;
  decoder::ReportDecoder d{host};
};

// --- In each language --------------------------------------------------------

class StatusLog : public StatusLogTest,
                  public ::testing::WithParamInterface<LanguageTexts> {
 protected:
  void SetUp() override { host.language = t.language; }
  const LanguageTexts& t = GetParam();
};

TEST_P(StatusLog, StartReportListsEveryInputUnderTheStartHeader) {
  Feed(d, {'0', 1, 128});
  EXPECT_EQ(Take(), Listing(t, t.startSuffix, "0111111111111110"));
  EXPECT_EQ(Digits(d.ReportedInputState()), "0111111111111110");
}

TEST_P(StatusLog, StopReportListsEveryInputAndForgetsTheStates) {
  Feed(d, {'1', 0, 0});
  Take();
  Feed(d, {'2', 1, 128});
  EXPECT_EQ(Take(), Listing(t, t.stopSuffix, "0111111111111110"));
  // A stop report lists the states it carries but sets the reported ones to all zeros.
  EXPECT_EQ(Digits(d.ReportedInputState()), kAllOff);

  // The next change report writes a line for every input in state 1.
  Feed(d, {'1', 0, 255});
  // Inputs 9 to 16 are in state 0, as the cleared states are, and give no line. Had the stop
  // report's own states been kept, the lines would be for input 1 and inputs 9 to 15 instead.
  Lines expected;
  for (int input = 1; input <= 8; ++input) {
    expected.push_back(Change(t, input, '1'));
  }
  EXPECT_EQ(Take(), expected);
}

TEST_P(StatusLog, FirstChangeAfterResetWritesEveryInputInState1InOrder) {
  Feed(d, {'1', 0, 0});
  Take();
  // Without the reset the same bytes would write nothing, because all inputs were already reported
  // in state 1.
  d.ResetDecoderState();
  Feed(d, {'1', 0, 0});
  Lines expected;
  for (int input = 1; input <= 16; ++input) {
    expected.push_back(Change(t, input, '1'));
  }
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(Digits(d.ReportedInputState()), kAllOn);
}

TEST_P(StatusLog, OneBitChangedWritesOneLineAndBackAgainTheOtherWord) {
  Feed(d, {'1', 0, 0});
  Take();
  // 4 is bit 2 of the first byte, so input 3; 64 below is bit 6 of the second byte, so input 8 + 7
  // = 15.
  Feed(d, {'1', 4, 0});  // input 3 to state 0
  EXPECT_EQ(Take(), Lines{Change(t, 3, '0')});
  Feed(d, {'1', 0, 0});
  EXPECT_EQ(Take(), Lines{Change(t, 3, '1')});
  Feed(d, {'1', 0, 64});  // input 15 to state 0
  EXPECT_EQ(Take(), Lines{Change(t, 15, '0')});
  Feed(d, {'1', 0, 0});
  EXPECT_EQ(Take(), Lines{Change(t, 15, '1')});
}

TEST_P(StatusLog, EmptyNameGivesLinesThatBeginWithTheTwoBlanks) {
  host.names[0] = "";
  host.names[15] = "";
  Feed(d, {'0', 0, 0});
  const Lines listing = Take();
  ASSERT_EQ(listing.size(), 19u);
  // Index 2 is input 1 and index 17 is input 16, after the blank line and the header.
  EXPECT_EQ(listing[2], std::string("  ") + t.on);
  EXPECT_EQ(listing[17], std::string("  ") + t.on);
  Feed(d, {'1', 1, 0});
  EXPECT_EQ(Take(), Lines{std::string("  ") + t.off + "  " + kDateTime});
}

TEST_P(StatusLog, NameEditedBetweenReportsShowsInTheSecondOnly) {
  Feed(d, {'0', 0, 0});
  const Lines first = Take();
  host.names[0] = "Pump \xD0\x9D\xD0\x9E 1";  // any text, Cyrillic too
  Feed(d, {'1', 1, 0});
  const Lines change = Take();
  Feed(d, {'2', 1, 0});
  const Lines stop = Take();

  ASSERT_EQ(first.size(), 19u);
  // The old name is written out because the host no longer holds it; Change() and Listing() would
  // use the edited one.
  EXPECT_EQ(first[2], std::string("NDP2  ") + t.on);
  EXPECT_EQ(change, Lines{Change(t, 1, '0')});
  EXPECT_EQ(stop, Listing(t, t.stopSuffix, "0111111111111111"));
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusLog,
                         ::testing::Values(kLatvian, kRussian, kEnglish),
                         [](const auto& info) { return info.param.name; });

// --- Reports that change nothing
// ----------------------------------------------

TEST_F(StatusLogTest, AllInputsInState0AfterResetWritesNothing) {
  // A reset sets the reported states to zeros, so a first report with every input in state 0 finds
  // no difference.
  d.ResetDecoderState();
  Feed(d, {'1', 255, 255});
  EXPECT_EQ(Take(), Lines{});
}

TEST_F(StatusLogTest, RepeatedChangeReportWritesNothing) {
  Feed(d, {'1', 170, 85});
  // 170 and 85 have four cleared bits each, so eight inputs are in state 1 and differ from the
  // initial zeros.
  EXPECT_EQ(Take().size(), 8u);
  Feed(d, {'1', 170, 85});
  EXPECT_EQ(Take(), Lines{});
}

// A start report stores its states as the reported ones, so a change report is compared with it as
// well.
TEST_F(StatusLogTest, ChangeReportWithTheBytesOfTheStartReportWritesNothing) {
  Feed(d, {'0', 170, 85});
  EXPECT_EQ(Take().size(), 19u);
  Feed(d, {'1', 170, 85});
  EXPECT_EQ(Take(), Lines{});
}

// The two sets of states part here: the reset clears what change reports are compared with, while
// the last decoded states stay. The same bytes therefore write their eight lines again.
TEST_F(StatusLogTest, ResetClearsReportedStatesAndKeepsInputState) {
  Feed(d, {'1', 170, 85});
  Take();
  d.ResetDecoderState();
  EXPECT_EQ(Digits(d.ReportedInputState()), kAllOff);
  EXPECT_EQ(Digits(d.InputState()), "1010101001010101");
  Feed(d, {'1', 170, 85});
  EXPECT_EQ(Take().size(), 8u);
}

// A first byte that names no kind is decoded, but writes nothing and leaves
// the reported states alone: the next change report compares with the states
// reported before it.
class KindlessReport : public StatusLogTest,
                       public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(KindlessReport, WritesNothingAndKeepsReportedStates) {
  Feed(d, {'1', 0, 0});
  Take();
  Feed(d, {GetParam(), 255, 255});
  EXPECT_EQ(Take(), Lines{});
  EXPECT_EQ(Digits(d.InputState()), kAllOff);
  EXPECT_EQ(Digits(d.ReportedInputState()), kAllOn);

  // These are the bytes just decoded from the kindless chunk, yet all 16 inputs give a line,
  // because the comparison is with the reported ones.
  Feed(d, {'1', 255, 255});
  Lines expected;
  for (int input = 1; input <= 16; ++input) {
    expected.push_back(Change(kLatvian, input, '0'));
  }
  EXPECT_EQ(Take(), expected);
}

// '/' and '4' are the neighbours of the range '0' to '3'.
INSTANTIATE_TEST_SUITE_P(Kinds, KindlessReport,
                         ::testing::Values('5', 'A', 0, '4', '/', 255),
                         [](const auto& info) {
                           // The number is used because a test name may not hold a character such
                           // as '/'.
                           return "Byte" + std::to_string(info.param);
                         });

TEST_F(StatusLogTest, EveryFirstByteButTheFourKindsWritesNothing) {
  Feed(d, {'1', 0x0f, 0xf0});
  Take();
  for (int kind = 0; kind < 256; ++kind) {
    if (kind >= '0' && kind <= '3') continue;
    // The bytes are the complement of those reported first, so storing them by mistake would turn
    // the states into 1111000000001111.
    Feed(d, {static_cast<std::uint8_t>(kind), 0xf0, 0x0f});
    EXPECT_EQ(Take(), Lines{}) << "first byte " << kind;
    EXPECT_EQ(Digits(d.ReportedInputState()), "0000111111110000");
  }
}

// --- Language switched between reports
// ----------------------------------------

struct LanguagePair {
  LanguageTexts first, second;
};
void PrintTo(const LanguagePair& p, std::ostream* os) {
  *os << p.first.name << " to " << p.second.name;
}

class LanguageSwitch : public StatusLogTest,
                       public ::testing::WithParamInterface<LanguagePair> {};

TEST_P(LanguageSwitch, ChangesWordsAndSuffixOfTheSecondReport) {
  const LanguageTexts& a = GetParam().first;
  const LanguageTexts& b = GetParam().second;
  host.language = a.language;
  Feed(d, {'0', 0, 0});
  Feed(d, {'1', 1, 0});
  Lines expected = Listing(a, a.startSuffix, kAllOn);
  expected.push_back(Change(a, 1, '0'));
  EXPECT_EQ(Take(), expected);

  host.language = b.language;
  // Only input 1 differs from what was reported in the first language, so one line is expected:
  // the switch does not reset the reported states.
  Feed(d, {'1', 0, 0});
  Feed(d, {'2', 0, 0});
  expected = {Change(b, 1, '1')};
  for (const auto& line : Listing(b, b.stopSuffix, kAllOn)) {
    expected.push_back(line);
  }
  EXPECT_EQ(Take(), expected);
}

// The pairs form a circle, so each language comes once before and once after a switch.
INSTANTIATE_TEST_SUITE_P(Pairs, LanguageSwitch,
                         ::testing::Values(LanguagePair{kLatvian, kRussian},
                                           LanguagePair{kRussian, kEnglish},
                                           LanguagePair{kEnglish, kLatvian}),
                         [](const auto& info) {
                           return std::string(info.param.first.name) + "To" +
                                  info.param.second.name;
                         });

// --- Exact bytes of the Russian header suffixes
// -------------------------------

TEST_F(StatusLogTest, RussianStartSuffixHasLatinCAndStopSuffixCyrillicEs) {
  host.language = i18n::lgRussian;
  Feed(d, {'0', 0, 0});
  Feed(d, {'2', 0, 0});
  const Lines lines = Take();
  ASSERT_EQ(lines.size(), 38u);
  const std::string prefix = std::string(kDateTime);
  // Two listings of 19 lines each; the headers are at index 1 and 19 + 1 = 20.
  const std::string start = lines[1], stop = lines[20];
  ASSERT_EQ(start.substr(0, prefix.size()), prefix);
  ASSERT_EQ(stop.substr(0, prefix.size()), prefix);
  // " C" with the Latin C, then т (U+0442).
  EXPECT_EQ(start.substr(prefix.size()),
            "\x20\x43\xD1\x82\xD0\xB0\xD1\x80\xD1\x82"
            " \xD0\xBA\xD0\xBE\xD0\xBD\xD1\x82\xD1"
            "\x80\xD0\xBE\xD0\xBB\xD1\x8F");
  // " С" with the Cyrillic С (U+0421), then ТОП.
  EXPECT_EQ(stop.substr(prefix.size(), 9),
            "\x20\xD0\xA1\xD0\xA2\xD0\x9E\xD0\x9F");
}

// --- The clock is read for every line that shows it
// -----------------------------

struct TickingClockHost : FakeHost {
  // One counter serves date and time, so the numbers show the order of all clock reads. It is
  // mutable because the overridden functions are const.
  mutable int tick = 0;
  std::string DateText() const override {
    return "<D" + std::to_string(++tick) + ">";
  }
  std::string TimeText() const override {
    return "<T" + std::to_string(++tick) + ">";
  }
};

TEST(StatusLogClock, EveryDatedLineTakesDateThenTimeAnew) {
  TickingClockHost host;
  decoder::ReportDecoder d(host);
  // All inputs in state 0 first, so that the change report after it has a line for each of the 16
  // inputs.
  Feed(d, {'0', 255, 255});
  Feed(d, {'1', 0, 0});
  Feed(d, {'2', 0, 0});
  ASSERT_EQ(host.lines.size(), 19u + 16u + 19u);
  // The dated lines are the start header, the 16 change lines at 19 to 34, and the stop header at
  // 19 + 16 + 1 = 36.
  std::vector<std::string> dated = {host.lines[1]};
  for (std::size_t i = 19; i < 35; ++i) dated.push_back(host.lines[i]);
  dated.push_back(host.lines[36]);

  int last = 0;
  for (const std::string& line : dated) {
    const auto d_at = line.find("<D"), t_at = line.find("<T");
    ASSERT_NE(d_at, std::string::npos) << line;
    ASSERT_NE(t_at, std::string::npos) << line;
    EXPECT_LT(d_at, t_at) << line;
    const int date = std::stoi(line.substr(d_at + 2));
    const int time = std::stoi(line.substr(t_at + 2));
    // A reading reused from an earlier line would not be greater than the last time seen. Gaps
    // between the numbers are allowed.
    EXPECT_GT(date, last) << line;
    EXPECT_GT(time, date) << line;
    last = time;
  }
}

}  // namespace
