/*
 * Checks the timeline built from live events: runs starting and stopping, reports of sixteen
 * lanes, and the line being lost and coming back. Most tests write the events as a list of steps,
 * which Play feeds in order to a fresh RunTimeline, and then compare bands, states at a moment or
 * columns with values worked out by hand. Others feed long pseudo-random sequences and compare the
 * quick column summary with the plain one, or check that the bands stay in order. The present is
 * passed in as a number, so no test depends on the real clock.
 */
#include "timeline/run_timeline.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace timeline {

// Lets gtest print a band readably when a comparison fails. It stands outside the unnamed
// namespace, in the namespace of Band, so that gtest finds it by argument-dependent lookup. The
// names are indexed by the state's numeric value and must keep the order of LaneState.
std::ostream& operator<<(std::ostream& os, const Band& b) {
  static const char* kNames[] = {"gap", "unknown", "off",
                                 "on",  "mixed",   "lost"};
  return os << "{" << b.from << ", " << b.to << ", "
            << kNames[static_cast<int>(b.state)] << "}";
}

namespace {

constexpr LaneState kGap = LaneState::kGap, kUnknown = LaneState::kUnknown,
                    kOff = LaneState::kOff, kOn = LaneState::kOn,
                    kMixed = LaneState::kMixed, kLost = LaneState::kLost;

// One event as data, so that a whole history fits in a table row; `states` matters only for a
// report.
struct Step {
  enum Kind { kStart, kReport, kStop, kLineLost, kLineBack } kind;
  Seconds at;
  StateBits states = 0;
};
Step Start(Seconds at) { return {Step::kStart, at}; }
Step Report(Seconds at, StateBits states) {
  return {Step::kReport, at, states};
}
Step Stop(Seconds at) { return {Step::kStop, at}; }
Step Lost(Seconds at) { return {Step::kLineLost, at}; }
Step Back(Seconds at) { return {Step::kLineBack, at}; }

// Steps are applied in list order, not sorted by time, which lets a case send a clock backwards.
RunTimeline Play(const std::vector<Step>& steps) {
  RunTimeline t;
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::kStart:
        t.StartRun(s.at);
        break;
      case Step::kReport:
        t.AddReport(s.at, s.states);
        break;
      case Step::kStop:
        t.StopRun(s.at);
        break;
      case Step::kLineLost:
        t.LineLost(s.at);
        break;
      case Step::kLineBack:
        t.LineBack(s.at);
        break;
    }
  }
  return t;
}

// A history, the present `now` at which it is viewed, and the exact bands expected of one lane.
// Bit n of the reported states belongs to lane n, so 0x8000 switches on lane 15 alone.
struct BandCase {
  const char* name;
  std::vector<Step> steps;
  Seconds now;
  int lane;
  std::vector<Band> bands;
};

class RunBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(RunBands, AreExactlyTheExpectedOnes) {
  const BandCase& c = GetParam();
  EXPECT_EQ(Bands(Play(c.steps), c.lane, c.now), c.bands);
}

// A started run is unknown until its first report. Time does not go back: in ClockStepsBack the
// report stamped 90 follows one at 110 and is taken at 110, which leaves {110, 110, kOn} and then
// off until 120. Likewise a present of 5 with a latest report at 10 closes the last band at 10.
// Reports in the same second each keep a band, the earlier one with no length.
INSTANTIATE_TEST_SUITE_P(
    Runs, RunBands,
    ::testing::Values(
        BandCase{"ReportsInARun",
                 {Start(100), Report(105, 0x0001), Report(110, 0x0000),
                  Report(120, 0x0001)},
                 130,
                 0,
                 {{100, 105, kUnknown},
                  {105, 110, kOn},
                  {110, 120, kOff},
                  {120, 130, kOn}}},
        BandCase{"AnotherLaneOfTheSameReports",
                 {Start(100), Report(105, 0x0001), Report(110, 0x0000),
                  Report(120, 0x0001)},
                 130,
                 1,
                 {{100, 105, kUnknown}, {105, 130, kOff}}},
        BandCase{"LastLane",
                 {Start(0), Report(1, 0x8000), Report(2, 0x7fff)},
                 3,
                 15,
                 {{0, 1, kUnknown}, {1, 2, kOn}, {2, 3, kOff}}},
        BandCase{"StartStopAndAGap",
                 {Start(0), Report(10, 0xffff), Stop(20), Start(50),
                  Report(55, 0x0000), Stop(60)},
                 100,
                 3,
                 {{0, 10, kUnknown},
                  {10, 20, kOn},
                  {20, 50, kGap},
                  {50, 55, kUnknown},
                  {55, 60, kOff},
                  {60, 100, kGap}}},
        BandCase{"StopBeforeAnyReport",
                 {Start(0), Stop(5)},
                 9,
                 0,
                 {{0, 5, kUnknown}, {5, 9, kGap}}},
        BandCase{"StartWhileARunGoes",
                 {Start(0), Report(5, 1), Start(10)},
                 12,
                 0,
                 {{0, 5, kUnknown}, {5, 10, kOn}, {10, 12, kUnknown}}},
        BandCase{"ReportOutsideARunOpensOne",
                 {Report(10, 1)},
                 20,
                 0,
                 {{10, 20, kOn}}},
        BandCase{"TwoReportsInOneSecond",
                 {Start(0), Report(10, 1), Report(10, 0)},
                 20,
                 0,
                 {{0, 10, kUnknown}, {10, 10, kOn}, {10, 20, kOff}}},
        BandCase{"ClockStepsBack",
                 {Start(100), Report(110, 1), Report(90, 0), Report(120, 1)},
                 125,
                 0,
                 {{100, 110, kUnknown},
                  {110, 110, kOn},
                  {110, 120, kOff},
                  {120, 125, kOn}}},
        BandCase{"PresentBeforeTheLatestReport",
                 {Start(0), Report(10, 1)},
                 5,
                 0,
                 {{0, 10, kUnknown}, {10, 10, kOn}}},
        BandCase{"StopAtAnEarlierClock",
                 {Start(100), Report(110, 1), Stop(50)},
                 130,
                 0,
                 {{100, 110, kUnknown}, {110, 110, kOn}, {110, 130, kGap}}},
        // A lost line carries no state through it; the last report's
        // states hold again once it is back.
        BandCase{"LineLostAndBack",
                 {Start(0), Report(10, 1), Lost(20), Back(50), Report(60, 0)},
                 70,
                 0,
                 {{0, 10, kUnknown},
                  {10, 20, kOn},
                  {20, 50, kLost},
                  {50, 60, kOn},
                  {60, 70, kOff}}},
        BandCase{"LineStillLost",
                 {Start(0), Report(10, 1), Lost(20)},
                 70,
                 0,
                 {{0, 10, kUnknown}, {10, 20, kOn}, {20, 70, kLost}}},
        BandCase{"LostBeforeTheFirstReport",
                 {Start(0), Lost(5), Back(8), Report(12, 1)},
                 20,
                 0,
                 {{0, 5, kUnknown},
                  {5, 8, kLost},
                  {8, 12, kUnknown},
                  {12, 20, kOn}}},
        BandCase{"StopEndsTheLostLine",
                 {Start(0), Report(1, 1), Lost(5), Stop(9), Start(30),
                  Report(31, 0)},
                 40,
                 0,
                 {{0, 1, kUnknown},
                  {1, 5, kOn},
                  {5, 9, kLost},
                  {9, 30, kGap},
                  {30, 31, kUnknown},
                  {31, 40, kOff}}},
        BandCase{"AReportAsTheLineComesBack",
                 {Start(0), Report(1, 1), Lost(5), Back(9), Report(9, 0),
                  Report(9, 1)},
                 12,
                 0,
                 {{0, 1, kUnknown},
                  {1, 5, kOn},
                  {5, 9, kLost},
                  {9, 9, kOff},
                  {9, 12, kOn}}},
        BandCase{"OutsideARunNoLineIsLost",
                 {Lost(5), Report(10, 1), Back(12)},
                 20,
                 0,
                 {{10, 20, kOn}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunTimeline, StoresOnlyReportsThatChangeAState) {
  RunTimeline t = Play({Start(0), Report(1, 7), Report(2, 7), Report(3, 7),
                        Report(4, 5), Report(5, 5)});
  // Stored are the 7 of second 1 and the 5 of second 4; the repeats add nothing. 5 is binary 101,
  // so lane 1 goes off at 4.
  EXPECT_EQ(t.StoredReports(), 2u);
  EXPECT_EQ(Bands(t, 1, 6),
            (std::vector<Band>{{0, 1, kUnknown}, {1, 4, kOn}, {4, 6, kOff}}));
  // A new run stores its first report even when nothing changed.
  t.StopRun(6);
  t.StartRun(7);
  t.AddReport(8, 5);
  EXPECT_EQ(t.StoredReports(), 3u);
}

TEST(RunTimeline, CurrentStatesFollowTheRun) {
  RunTimeline t;
  EXPECT_FALSE(t.CurrentStates());
  t.StartRun(0);
  EXPECT_FALSE(t.CurrentStates());  // a run, no report yet
  t.AddReport(1, 0xa5a5);
  EXPECT_EQ(t.CurrentStates(), 0xa5a5);
  t.AddReport(2, 0x0000);
  // Sixteen lanes off is a known value, distinct from the empty result outside a run or before its
  // first report.
  EXPECT_EQ(t.CurrentStates(), 0x0000);
  t.StopRun(3);
  EXPECT_FALSE(t.CurrentStates());
  t.StartRun(4);
  EXPECT_FALSE(t.CurrentStates());
}

TEST(RunTimeline, StateAtAMoment) {
  const RunTimeline t =
      Play({Start(0), Report(10, 1), Report(20, 0), Stop(30)});
  struct Case {
    Seconds at;
    LaneState state;
  };
  // A moment on a boundary belongs to the band that begins there: 10 is already on, 20 already
  // off.
  for (const Case& c : {Case{-5, kGap}, Case{0, kUnknown}, Case{9, kUnknown},
                        Case{10, kOn}, Case{19, kOn}, Case{20, kOff},
                        Case{29, kOff}, Case{31, kGap}, Case{100, kGap}}) {
    EXPECT_EQ(StateAt(t, 0, c.at, 40), c.state) << "at " << c.at;
  }
}

TEST(RunTimeline, ColumnsSummariseTheirSpan) {
  const RunTimeline t = Play({Start(0), Report(5, 1), Report(15, 0),
                              Report(16, 1), Stop(30), Start(40)});
  std::vector<ColumnSummary> columns;
  // Columns of ten seconds from -10: before the run, [0,10), ... [50,60),
  // the second run still going at 55.
  SummariseColumns(t, -10, 10, 7, 55, columns);
  ASSERT_EQ(columns.size(), 7u);
  // Column 1 covers [0, 10): unknown up to 5, then on, and a known state outweighs unknown. Column
  // 2 covers [10, 20), where lane 0 is off for the one second from 15 to 16, enough to make it
  // mixed. Column 4 is the pause between the runs, and columns 5 and 6 belong to the second run,
  // which has no report.
  const LaneState lane0[] = {kGap, kOn, kMixed, kOn, kGap, kUnknown, kUnknown};
  const LaneState lane1[] = {kGap, kOff, kOff, kOff, kGap, kUnknown, kUnknown};
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(StateOf(columns[c], 0), lane0[c]) << "column " << c;
    EXPECT_EQ(StateOf(columns[c], 1), lane1[c]) << "column " << c;
  }
}

TEST(RunTimeline, ColumnsAtAFractionOfASecond) {
  const RunTimeline t = Play({Start(0), Report(1, 1), Report(2, 0), Stop(3)});
  std::vector<ColumnSummary> columns;
  SummariseColumns(t, 0, 0.25, 12, 3, columns);
  for (int c = 0; c < 12; ++c) {
    // Four columns make a second, so columns 0 to 3 lie before the report at 1, and columns 4 to 7
    // before the one at 2.
    const LaneState expected = c < 4 ? kUnknown : c < 8 ? kOn : kOff;
    EXPECT_EQ(StateOf(columns[c], 0), expected) << "column " << c;
  }
}

TEST(RunTimeline, ColumnsFarFromTheReportsAreEmpty) {
  const RunTimeline t = Play({Start(0), Report(1, 1), Stop(3)});
  std::vector<ColumnSummary> columns;
  // Column positions this far out must give plain gaps on either side of the run.
  for (double from : {-1e15, 1e15}) {
    SummariseColumns(t, from, 1e9, 100, 3, columns);
    for (const ColumnSummary& c : columns) EXPECT_EQ(StateOf(c, 0), kGap);
  }
  SummariseColumns(t, 0, 1e12, 3, 3, columns);  // everything in one column
  EXPECT_EQ(StateOf(columns[0], 0), kOn);
}

// The quick summary, which takes blocks of reports at once, draws exactly
// what visiting every stretch draws, at every scale.
TEST(RunTimeline, QuickColumnsEqualTheStretchByStretchOnes) {
  RunTimeline t;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same sequence on
  // each run, so a failure can be repeated.
  std::uint32_t x = 99;
  Seconds at = 0;
  t.StartRun(at);
  for (int i = 0; i < 30000; ++i) {
    x = x * 1103515245u + 12345u;
    at += (x >> 8) % 4;  // several reports in one second now and then
    if ((x >> 4) % 997 == 0) {
      t.StopRun(at);
      at += 50;
      t.StartRun(at);
    }
    // Every report a change; now and then one input in state 0, so that
    // a column's states 0 come from few reports.
    const bool drop = (x >> 12) % 200 == 0;
    // The low four bits count with i, for example 0xfff1 for i = 17, so successive ordinary
    // reports differ and are stored. Lanes 4 to 15 go off only through a drop, which clears a
    // single bit; a summary that overlooked one report in a block would miss that off state.
    t.AddReport(at, drop ? static_cast<StateBits>(~(1u << ((x >> 16) % 16)))
                         : static_cast<StateBits>(0xfff0 | (i % 16)));
  }
  const Seconds now = at + 100;
  // From several columns within one second to columns of almost fourteen hours, starting before
  // the first run as well as inside the data.
  for (double perColumn : {0.3, 1.0, 7.0, 64.0, 100.0, 999.0, 50000.0}) {
    for (double from : {-100.0, 1234.5, 20000.0}) {
      std::vector<ColumnSummary> quick(700), each(700);
      t.Summarise(from, perColumn, now, quick);
      // The qualified name calls the base class's version on the same object, which serves as the
      // reference for the quick one above.
      t.StatesOverTime::Summarise(from, perColumn, now, each);
      for (std::size_t c = 0; c < quick.size(); ++c) {
        ASSERT_EQ(quick[c].on, each[c].on)
            << perColumn << " " << from << " " << c;
        ASSERT_EQ(quick[c].off, each[c].off) << perColumn << " " << c;
        ASSERT_EQ(quick[c].unknown, each[c].unknown) << perColumn << " " << c;
      }
    }
  }
}

TEST(RunTimeline, ALostLineIsSeenInEveryColumnItMeets) {
  RunTimeline t = Play({Start(0), Report(1, 1), Lost(40), Back(41)});
  EXPECT_FALSE(t.LineLostNow());
  EXPECT_EQ(StateAt(t, 0, 40, 100), kLost);
  EXPECT_EQ(StateAt(t, 0, 41, 100), kOn);
  std::vector<ColumnSummary> quick(10), each(10);
  // Columns of 30 s: the one second lost shows in its column, at any cost.
  t.Summarise(0, 30, 100, quick);
  t.StatesOverTime::Summarise(0, 30, 100, each);
  // The lost second, 40 to 41, falls in column 1, [30, 60), and outweighs the 29 seconds of on
  // around it. Column 3 reaches past the present at 100 and still shows on.
  const LaneState expected[] = {kOn, kLost, kOn, kOn};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(StateOf(quick[c], 0), expected[c]) << c;
    EXPECT_EQ(StateOf(each[c], 0), expected[c]) << c;
  }
  t.LineLost(200);
  EXPECT_TRUE(t.LineLostNow());
  // Losing the line does not clear the last reported states, although the timeline itself draws
  // the lane as lost.
  EXPECT_EQ(t.CurrentStates(), StateBits{1}) << "the lamps' states come back";
  EXPECT_EQ(StateAt(t, 0, 500, 1000), kLost);
}

// With lost spans among many reports, the quick summary draws what the
// stretches draw.
TEST(RunTimeline, QuickColumnsWithLostLinesDrawTheStretches) {
  RunTimeline t;
  std::uint32_t x = 7;
  Seconds at = 0;
  t.StartRun(at);
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245u + 12345u;
    at += (x >> 8) % 4;
    if ((x >> 4) % 97 == 0) {
      t.LineLost(at);
      // May add nothing, so that a line is sometimes lost and back within the same second.
      at += (x >> 12) % 300;
      t.LineBack(at);
    }
    t.AddReport(at, static_cast<StateBits>(x >> 16));
  }
  for (double perColumn : {0.5, 3.0, 40.0, 900.0}) {
    std::vector<ColumnSummary> quick(500), each(500);
    t.Summarise(-10, perColumn, at + 10, quick);
    t.StatesOverTime::Summarise(-10, perColumn, at + 10, each);
    for (std::size_t c = 0; c < quick.size(); ++c) {
      for (int lane : {0, 7, 15}) {
        // Compares the state as drawn, for the lowest, a middle and the highest lane, rather than
        // the separate masks.
        ASSERT_EQ(StateOf(quick[c], lane), StateOf(each[c], lane))
            << perColumn << " " << c << " " << lane;
      }
    }
  }
}

TEST(RunTimeline, AnyOrderOfEventsKeepsTimeGoingForward) {
  // Every state value, starts and stops in any order, a clock that jumps
  // back and forth: the bands of every lane follow each other in time.
  RunTimeline t;
  std::uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    // Unrelated to the previous moment, so about half of the events are stamped earlier than the
    // one before.
    const Seconds at = static_cast<Seconds>((x >> 8) % 1000);
    switch ((x >> 4) % 7) {
      case 0:
        t.StartRun(at);
        break;
      case 1:
        t.StopRun(at);
        break;
      default:
        t.AddReport(at, static_cast<StateBits>(x >> 16));
    }
  }
  for (int lane = 0; lane < kLaneCount; ++lane) {
    // The present, 500, may itself lie before the latest event.
    const std::vector<Band> bands = Bands(t, lane, 500);
    ASSERT_FALSE(bands.empty());
    for (std::size_t i = 0; i < bands.size(); ++i) {
      // A band may have no length but must not run backwards, and the check below demands that the
      // next one begins exactly where it ends, with no hole or overlap.
      EXPECT_LE(bands[i].from, bands[i].to);
      if (i > 0) {
        EXPECT_EQ(bands[i - 1].to, bands[i].from);
      }
    }
  }
}

}  // namespace
}  // namespace timeline
