// The one-line state the service manager shows, in the three languages.
#include "service/service_status.h"

#include <gtest/gtest.h>

namespace {

struct CountCase {
  std::uint64_t count;
  i18n::Language language;
  const char* text;
};
// The expected text stands for the case in failure output, as there is no name field.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.text; }

class GroupsDigits : public ::testing::TestWithParam<CountCase> {};

TEST_P(GroupsDigits, ByThree) {
  EXPECT_EQ(service::GroupedCount(GetParam().count, GetParam().language),
            GetParam().text);
}

// 999 and 1000 lie on either side of the first separator. The longest row is the largest 64-bit
// value: 20 digits, so six separators and a leading group of two. English groups with commas, the
// other two languages with a space.
const CountCase kCounts[] = {
    {0, i18n::lgEnglish, "0"},
    {999, i18n::lgEnglish, "999"},
    {1000, i18n::lgEnglish, "1,000"},
    {1234567, i18n::lgEnglish, "1,234,567"},
    {18446744073709551615u, i18n::lgEnglish, "18,446,744,073,709,551,615"},
    {1234, i18n::lgLatvian, "1 234"},
    {1234567, i18n::lgRussian, "1 234 567"},
};
// Without a name generator googletest numbers the cases, here 0 to 6.
INSTANTIATE_TEST_SUITE_P(Counts, GroupsDigits, ::testing::ValuesIn(kCounts));

TEST(ServiceStatus, LinesInEachLanguage) {
  // 1234 comes out as "1,234", so the sentence must use the same grouping as GroupedCount.
  EXPECT_EQ(service::LineOkStatus(1234, i18n::lgEnglish),
            "line ok, 1,234 lines since the last save");
  EXPECT_EQ(service::LineOkStatus(1234, i18n::lgLatvian),
            "sakari kārtībā, 1 234 rindas kopš pēdējās saglabāšanas");
  EXPECT_EQ(service::LineOkStatus(5, i18n::lgRussian),
            "связь в порядке, 5 строк с последнего сохранения");
  EXPECT_EQ(service::WaitingStatus("/dev/ttyUSB0", i18n::lgEnglish),
            "waiting for /dev/ttyUSB0");
  EXPECT_EQ(service::WaitingStatus("/dev/ttyUSB0", i18n::lgRussian),
            "ожидание /dev/ttyUSB0");
  EXPECT_EQ(service::StoppingStatus(i18n::lgLatvian), "apturēšana");
}

}  // namespace
