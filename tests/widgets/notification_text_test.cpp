// A notification's text in a notification area that holds only so many
// characters: cut after the last word that fits, never inside one.
#include "widgets/notification_text.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  const char* name;
  QString text;
  // Counted in QString's UTF-16 units, the ellipsis included.
  int longest;
  QString fitted;
};
// Lets GoogleTest name a failed case instead of dumping the bytes of its struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, CutsAtAWord) {
  const FitCase& c = GetParam();
  const QString fitted = FitAtWord(c.text, c.longest);
  EXPECT_EQ(fitted.toStdString(), c.fitted.toStdString());
  EXPECT_LE(fitted.size(), c.longest);
}

// A single unit of the text's length. It stands before kCases, whose initialisers use it: objects
// of one file are initialised in order.
const QString kEllipsis(QChar(0x2026));

// With 12 places "Line lost on" would fit exactly but leave none for the ellipsis, so the cut
// falls back to "Line lost". A bell takes two units: with 4 places, one bell and the ellipsis use
// 3, and the fourth stays free rather than hold half a bell.
const FitCase kCases[] = {
    {"FitsAsItIs", "Line lost on COM5", 17, "Line lost on COM5"},
    {"EmptyStaysEmpty", "", 10, ""},
    {"BeforeTheWordTheLimitFallsIn", "Line lost on COM5", 12,
     "Line lost" + kEllipsis},
    {"TheLimitAtABlank", "Line lost on COM5", 10, "Line lost" + kEllipsis},
    {"BlanksBeforeTheCutGo", "Line lost    on COM5", 14,
     "Line lost" + kEllipsis},
    {"ALineBreakIsABlank",
     QString::fromUtf8("Saglabāšana neizdevās\nC:\\kelmira"), 25,
     QString::fromUtf8("Saglabāšana neizdevās") + kEllipsis},
    {"OneWordLongerThanTheRoom", "C:\\kelmira\\station\\logs", 10,
     "C:\\kelmir" + kEllipsis},
    {"NeverHalfACharacter",
     QString::fromUtf8("\xF0\x9F\x94\x94\xF0\x9F\x94\x94\xF0\x9F\x94\x94"), 4,
     QString::fromUtf8("\xF0\x9F\x94\x94") + kEllipsis},
    {"Cyrillic", QString::fromUtf8("Потеряна связь с портом COM12 станции"), 30,
     QString::fromUtf8("Потеряна связь с портом COM12") + kEllipsis},
};
INSTANTIATE_TEST_SUITE_P(Notification, Fit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) {
                           return std::string(info.param.name);
                         });

// Windows' balloon: a long alarm text keeps all its words that fit.
TEST(Balloon, ALongTextKeepsTheWordsThatFit) {
  QString text;
  for (int i = 0; i < 60; ++i) text += QStringLiteral("station%1 ").arg(i);
  const QString fitted = FitAtWord(text.trimmed(), kBalloonTextLongest);
  ASSERT_LE(fitted.size(), kBalloonTextLongest);
  ASSERT_TRUE(fitted.endsWith(kEllipsis));
  const QString kept = fitted.chopped(1);
  // The blank after the kept part shows that the cut fell at the end of a word.
  EXPECT_TRUE(text.startsWith(kept + u' ')) << kept.toStdString();
  // The longest word has nine letters; with a blank before it and the ellipsis after, one that was
  // left out needs more than the room that remains.
  EXPECT_GT(kept.size(), kBalloonTextLongest - 12);
}

}  // namespace
