// A run's progress: contiguous up to where every seq is held, the gaps
// above it, whatever order the seqs come in.
#include "recorder/run_progress.h"

#include <gtest/gtest.h>

#include "recorder/first_out.h"

namespace {

using recorder::RunProgress;
using recorder::SeqRange;

// Checks, without a database, the ranges RunProgress keeps for a run and the marks FirstOut gives
// to a list of change times. Each table row carries its input and the expected result, and its
// what text goes into the failure message so that the row can be told. Each row gets a fresh
// RunProgress, since ranges added by an earlier one would change the result.
struct Case {
  const char* what;
  std::vector<SeqRange> added;
  std::int64_t contiguous;
  std::int64_t highest;
  std::vector<SeqRange> missing;
};

TEST(RunProgressTest, ContiguousAndGapsInAnyOrder) {
  const Case cases[] = {
      {"in order", {{1, 1}, {2, 2}, {3, 3}}, 3, 3, {}},
      {"one missing", {{1, 1}, {3, 3}}, 1, 3, {{2, 2}}},
      {"the start missing", {{5, 5}, {6, 6}}, 0, 6, {{1, 4}}},
      {"a gap filled late", {{1, 1}, {4, 4}, {2, 3}}, 4, 4, {}},
      {"two gaps", {{1, 2}, {5, 5}, {9, 10}}, 2, 10, {{3, 4}, {6, 8}}},
      {"duplicates and overlaps", {{1, 3}, {2, 5}, {5, 5}, {1, 1}}, 5, 5, {}},
      {"a range bridging two", {{1, 1}, {3, 3}, {5, 5}, {2, 4}}, 5, 5, {}},
      {"reversed", {{3, 3}, {2, 2}, {1, 1}}, 3, 3, {}},
  };
  for (const Case& c : cases) {
    RunProgress p;
    // Added in the order listed, which is the point of several rows: {1,1}, {4,4}, {2,3} stays
    // contiguous at 1 until the last range joins both sides and takes it to 4.
    for (const SeqRange& r : c.added) p.Add(r);
    EXPECT_EQ(p.contiguous(), c.contiguous) << c.what;
    EXPECT_EQ(p.highest(), c.highest) << c.what;
    EXPECT_EQ(p.Missing(), c.missing) << c.what;
    EXPECT_EQ(p.complete(), c.missing.empty()) << c.what;
  }
}

TEST(RunProgressTest, StartsFromWhatTheDatabaseHeld) {
  RunProgress p(100);
  p.Add(50);  // below: already counted
  p.Add(102);
  EXPECT_EQ(p.contiguous(), 100);
  EXPECT_EQ(p.Missing(), (std::vector<SeqRange>{{101, 101}}));
}

TEST(RunProgressTest, EveryOtherSeqCannotGrowItWithoutBound) {
  RunProgress p;
  // Even seqs only, so no two ranges touch and nearly twice kMostRanges of them are offered.
  for (std::int64_t s = 2; s < std::int64_t(4 * RunProgress::kMostRanges);
       s += 2)
    p.Add(s);
  // Untracked ranges show as one gap to the highest seq: asked again, the
  // database already holding what it holds.
  const auto missing = p.Missing();
  ASSERT_FALSE(missing.empty());
  EXPECT_EQ(missing.back().last, p.highest());
  // Seq 1 is missing, so each tracked range has one gap below it; the + 1 is the gap that stands
  // for the untracked rest.
  EXPECT_LE(missing.size(), RunProgress::kMostRanges + 1);
}

struct Burst {
  const char* what;
  std::vector<std::int64_t> times;
  std::vector<bool> firstOut;
};

// A burst goes on while each change is within the window of the one before it, not of the burst's
// first: 3000 is still false after 0 and 1500. The limit itself belongs to the burst, and changes
// tied at its start are all marked.
TEST(FirstOutTest, TheFirstChangeOfEachBurst) {
  const std::int64_t window = 2000;
  const Burst cases[] = {
      {"none", {}, {}},
      {"one", {0}, {true}},
      {"one burst", {0, 500, 1900}, {true, false, false}},
      {"a chain longer than the window",
       {0, 1500, 3000, 4500},
       {true, false, false, false}},
      {"two bursts", {0, 100, 5000, 5100}, {true, false, true, false}},
      {"exactly the window apart", {0, 2000}, {true, false}},
      {"just over it", {0, 2001}, {true, true}},
      {"a tie at the start", {0, 0, 10}, {true, true, false}},
  };
  for (const Burst& c : cases) {
    EXPECT_EQ(recorder::FirstOut(c.times, window), c.firstOut) << c.what;
  }
}

}  // namespace
