// The log's line store: lines leave it from the front and give their
// memory back.
#include "logstore/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logstore::LogLines;

// Copies each string_view into a string of its own, so the list holds no view into the store's
// blocks and compares by content.
std::vector<std::string> Lines(const LogLines& store) {
  std::vector<std::string> lines;
  store.ForEachLine([&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

struct DropCase {
  const char* label;
  std::size_t drop;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.label; }

class DropFirst : public testing::TestWithParam<DropCase> {};

// 3000 lines of 1000 bytes: three lines short of three blocks of 1 MiB.
TEST_P(DropFirst, KeepsTheLaterLinesInOrderAndFreesWholeBlocks) {
  LogLines store;
  std::vector<std::string> all;
  // The number in front makes each line different, so one line dropped too many or too few shows
  // in the comparison. With 1 to 4 digits a line runs from 1000 to 1003 bytes.
  for (int i = 0; i < 3000; ++i) {
    all.push_back(std::to_string(i) + std::string(1000 - 4, '.') + "end");
    store.Append(all.back());
  }
  const std::size_t before = store.BytesReserved();
  const std::size_t drop = GetParam().drop;
  store.DropFirst(drop);
  // Compared first, because the unsigned 3000 - 5000 would wrap round instead of giving 0.
  const std::size_t kept = drop < all.size() ? all.size() - drop : 0;
  ASSERT_EQ(store.Count(), kept);
  EXPECT_EQ(Lines(store), std::vector<std::string>(
                              all.end() - static_cast<long>(kept), all.end()));
  if (kept > 0) {
    // Indexes restart at the first kept line: with 1000 dropped, Line(0) is what Line(1000) was.
    EXPECT_EQ(store.Line(0), all[drop]);
  }
  // Blocks wholly before the first kept line are gone.
  const std::size_t blocksGone = kept == 0 ? 3 : drop * 1000 / (1 << 20);
  // The division rounds down: 1000 dropped lines ask for no block back, 1049 for one, 2500 for
  // two.
  EXPECT_LE(store.BytesReserved(), before - blocksGone * (1 << 20));
  store.Append("after");
  EXPECT_EQ(store.Line(store.Count() - 1), "after");
}

// 1049 is the smallest count whose product passes a block: 1048 * 1000 is 1,048,000, still under
// 1,048,576.
INSTANTIATE_TEST_SUITE_P(Counts, DropFirst,
                         testing::Values(DropCase{"None", 0},
                                         DropCase{"One", 1},
                                         DropCase{"WithinTheFirstBlock", 1000},
                                         DropCase{"TheFirstBlockWhole", 1049},
                                         DropCase{"IntoTheThirdBlock", 2500},
                                         DropCase{"All", 3000},
                                         DropCase{"MoreThanAll", 5000}),
                         [](const testing::TestParamInfo<DropCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
