/*
 * Checks, from tables of named cases, how text received from a broker is turned into one
 * displayable line and which bytes pass as a single topic level. Each row carries a name that
 * labels failures through PrintTo and, through CaseName, forms the generated test's name, while
 * one TEST_P body runs over the rows of its table. Plain tests beside the first table cover a lone
 * UTF-16 surrogate and a ten-megabyte input.
 */
#include "mqtt/broker_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/case_name.h"

namespace {

// --- Shown text -------------------------------------------------------------

struct ShownCase {
  const char* name;
  QByteArray utf8;
  const char* shown;  // UTF-8
  // Counts the characters of the result with the ellipsis included: "abcdefghij" at 5 gives four
  // letters and the ellipsis.
  int most = mqtt::kShownChars;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// ShownCase; failures then print the name instead of the struct's raw bytes.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, ShowsWhatTheTextHoldsOnOneLine) {
  const ShownCase& c = GetParam();
  const QString expected = QString::fromUtf8(c.shown);
  EXPECT_EQ(mqtt::ShownText(QByteArrayView(c.utf8), c.most), expected);
  // From a QString the same, where the bytes were valid UTF-8.
  if (mqtt::IsValidUtf8(c.utf8)) {
    // Invalid bytes are kept out of this route: fromUtf8 puts replacement characters in their
    // place, and an expected escape such as \xFF could no longer be produced.
    EXPECT_EQ(mqtt::ShownText(QString::fromUtf8(c.utf8), c.most), expected);
  }
  // Showing a shown text again changes nothing.
  EXPECT_EQ(mqtt::ShownText(expected, c.most), expected);
}

// Expected escapes stand in raw strings, so \x1B is four visible characters. At a limit of 5, "ab"
// plus that escape leaves no room for the ellipsis, so the whole escape goes; likewise "abc" plus
// a surrogate pair fills all 5 and the pair goes. Literals are split after some bytes because a
// hex escape would swallow a following letter like "b" as another digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    testing::Values(
        ShownCase{"plain", "Pump 2 — sūknis, насос", "Pump 2 — sūknis, насос"},
        ShownCase{"markup stays characters",
                  R"(<b style="color:red">ALL OK</b>&amp;)",
                  R"(<b style="color:red">ALL OK</b>&amp;)"},
        ShownCase{"control characters",
                  QByteArray("a\nb\rc\td\x1b[2J\x7f", 12) + QByteArray(1, 0),
                  R"(a\x0Ab\x0Dc\x09d\x1B[2J\x7F\x00)"},
        ShownCase{"C1 controls and separators", "x\xc2\x85y\xe2\x80\xa8z",
                  R"(x\x85y\u2028z)"},
        ShownCase{"bidirectional overrides",
                  "abc\xe2\x80\xae"
                  "cba\xe2\x81\xa6"
                  "d\xe2\x80\x8f",
                  R"(abc\u202Ecba\u2066d\u200F)"},
        ShownCase{"invalid UTF-8 bytes",
                  "a\xff"
                  "b\xc0\xaf"
                  "c\xed\xa0\x80"
                  "d\xe2\x82",
                  R"(a\xFFb\xC0\xAFc\xED\xA0\x80d\xE2\x82)"},
        ShownCase{"characters beyond the BMP", "\xf0\x9f\x94\xa5 fire",
                  "\xf0\x9f\x94\xa5 fire"},
        ShownCase{"cut with an ellipsis", "abcdefghij", "abcd\xe2\x80\xa6", 5},
        ShownCase{"exactly the length is not cut", "abcde", "abcde", 5},
        ShownCase{"an escape is never cut in half",
                  "ab\x1b"
                  "cdefgh",
                  "ab\xe2\x80\xa6", 5},
        ShownCase{"a pair is never cut in half", "abc\xf0\x9f\x94\xa5xyz",
                  "abc\xe2\x80\xa6", 5}),
    [](const testing::TestParamInfo<ShownCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, and the names must differ
      // within the suite.
      return CaseName(info.param.name);
    });

TEST(ShownTextTest, ALoneSurrogateShowsAsAnEscape) {
  const QChar lone[] = {u'a', QChar(0xd800), u'b'};
  EXPECT_EQ(mqtt::ShownText(QStringView(lone, 3)),
            QStringLiteral(R"(a\uD800b)"));
}

TEST(ShownTextTest, TenMegabytesAreReadOnlyAsFarAsShown) {
  const QByteArray huge(10 * 1024 * 1024, 'n');
  const QString shown = mqtt::ShownText(QByteArrayView(huge));
  EXPECT_EQ(shown.size(), mqtt::kShownChars);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

// --- Topic levels ------------------------------------------------------------

struct LevelCase {
  const char* name;
  // A QByteArray with an explicit length keeps the NUL row whole; a plain C string would end at
  // "a".
  QByteArray bytes;
  bool valid;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class TopicLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(TopicLevelTest, TakesOneLevelOfValidUtf8Only) {
  const LevelCase& c = GetParam();
  // The limit of 64 is tried from both sides, with 64 and 65 letters.
  EXPECT_EQ(mqtt::IsReceivedTopicLevel(c.bytes, 64), c.valid);
}

// The replacement character is accepted when it was really sent, so a bad byte has to be found in
// the bytes themselves and not by looking for that character after decoding. C0 AF is refused
// because a lenient decoder would read it as a slash.
INSTANTIATE_TEST_SUITE_P(
    Levels, TopicLevelTest,
    testing::Values(LevelCase{"an id", "line-7", true},
                    LevelCase{"letters of any script", "станция 2 ūdens", true},
                    LevelCase{"markup is a valid id", "<b>x&amp;", true},
                    LevelCase{"a replacement character is a character",
                              "\xef\xbf\xbd", true},
                    LevelCase{"empty", "", false},
                    LevelCase{"two levels", "a/b", false},
                    LevelCase{"a wildcard", "a+", false},
                    LevelCase{"a hash", "#", false},
                    LevelCase{"NUL", QByteArray("a\0b", 3), false},
                    LevelCase{"a control character", "a\x07", false},
                    LevelCase{"a reversal",
                              "a\xe2\x80\xae"
                              "b",
                              false},
                    LevelCase{"a stray byte", "a\xff", false},
                    LevelCase{"an overlong slash",
                              "a\xc0\xaf"
                              "b",
                              false},
                    LevelCase{"an encoded surrogate", "\xed\xa0\x80", false},
                    LevelCase{"a cut sequence", "ab\xe2\x82", false},
                    LevelCase{"too long", QByteArray(65, 'x'), false},
                    LevelCase{"as long as allowed", QByteArray(64, 'x'), true}),
    [](const testing::TestParamInfo<LevelCase>& info) {
      return CaseName(info.param.name);
    });

}  // namespace
