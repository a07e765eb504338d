// The chunking rule without a line: what chunks a line hands over for bytes
// that arrive at given moments, a row a case. The pseudo-terminal tests of
// TComm32 show the same rule on a real line.
#include "comm32/chunk_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using comm32::Arrival;
using comm32::CutIntoChunks;
using comm32::GatheredChunkAtClose;

struct Case {
  const char* name;
  std::vector<Arrival> arrivals;
  GatheredChunkAtClose atClose;
  std::vector<std::string> chunks;
};

const std::string kFull(2048, 'x');

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"NothingArrives", {}, GatheredChunkAtClose::kHandOver, {}},
    {"OneReportIsOneChunk",
     {{0ms, "1"}, {1ms, "\x01"}, {2ms, "\x02"}},
     GatheredChunkAtClose::kHandOver,
     {"1\x01\x02"}},
    // A pause of the read interval or more inside a report cuts it in two.
    {"APauseOfTheIntervalCuts",
     {{0ms, "12"}, {25ms, "3"}},
     GatheredChunkAtClose::kHandOver,
     {"12", "3"}},
    {"APauseJustUnderTheIntervalDoesNot",
     {{0ms, "12"}, {24ms, "3"}},
     GatheredChunkAtClose::kHandOver,
     {"123"}},
    // The gap counts from the last byte, not from the chunk's first.
    {"TheGapCountsFromTheLastByte",
     {{0ms, "a"}, {20ms, "b"}, {40ms, "c"}, {65ms, "d"}},
     GatheredChunkAtClose::kHandOver,
     {"abc", "d"}},
    // Two reports closer than the interval are one chunk.
    {"TwoReportsCloseTogetherAreOne",
     {{0ms, std::string("0\xFF\x00", 3)}, {10ms, std::string("1\xFE\x00", 3)}},
     GatheredChunkAtClose::kHandOver,
     {std::string("0\xFF\x00"
                  "1\xFE\x00",
                  6)}},
    // 2048 bytes end a chunk at once; the rest starts the next one.
    {"TwoThousandFortyEightBytesEndAChunk",
     {{0ms, kFull + "yz"}},
     GatheredChunkAtClose::kHandOver,
     {kFull, "yz"}},
    {"ExactlyFullThenAPause",
     {{0ms, kFull}, {100ms, "n"}},
     GatheredChunkAtClose::kHandOver,
     {kFull, "n"}},
    {"FullAcrossTwoArrivals",
     {{0ms, kFull.substr(0, 2000)}, {1ms, kFull.substr(0, 100)}},
     GatheredChunkAtClose::kHandOver,
     {kFull, std::string(52, 'x')}},
    // What the close hands over: the chunk still being gathered, or not.
    {"TheCloseHandsOverTheGatheredChunk",
     {{0ms, "ab"}, {100ms, "cd"}},
     GatheredChunkAtClose::kHandOver,
     {"ab", "cd"}},
    {"ADiscardingCloseDropsOnlyTheGatheredChunk",
     {{0ms, "ab"}, {100ms, "cd"}},
     GatheredChunkAtClose::kDiscard,
     {"ab"}},
    // A read that brought nothing does not count as a byte.
    {"AnEmptyReadIsNoByte",
     {{0ms, "ab"}, {20ms, ""}, {30ms, "c"}},
     GatheredChunkAtClose::kHandOver,
     {"ab", "c"}},
};

class ChunkRule : public ::testing::TestWithParam<Case> {};

TEST_P(ChunkRule, CutsAtTheGapAtTheSizeAndAtTheClose) {
  const Case& c = GetParam();
  EXPECT_EQ(CutIntoChunks(c.arrivals, 25ms, c.atClose), c.chunks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkRule, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// The program's rule: a close hands the gathered chunk over.
TEST(ChunkRuleOfTheProgram, HandsOverAtTheClose) {
  EXPECT_EQ(comm32::kGatheredChunkAtClose, GatheredChunkAtClose::kHandOver);
}

}  // namespace
