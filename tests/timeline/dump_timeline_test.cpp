/*
 * Checks how six date bytes and a word of states become a dated cell, and how a dump of such cells
 * is drawn. PlaceCell dates a cell or reports it as empty or undated. DumpTimeline counts those
 * two kinds and keeps the placed cells, from which bands, marks, extent and columns are read.
 * BeginDump comes before a dump's cells and clears the previous ones.
 */
#include "timeline/dump_timeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace timeline {
namespace {

// One cell and its expected reading. The bytes run year, month, day, hour, minute, second; 30
// added to the month is a start mark, 40 added to the day a stop mark. So {9, 34, 51, 8, 5, 0} is
// 2009, month 34 - 30 = 4, day 51 - 40 = 11, with both marks.
struct PlaceCase {
  // Ends up in the gtest name, so it must be unique in the table and hold only letters, digits or
  // underscores.
  const char* name;
  CellBytes bytes;
  CellFate fate;
  CivilTime at{};  // when placed
  bool start = false;
  bool stop = false;
};

class CellPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(CellPlacement, TakesTheCellsOwnDateOrLeavesItOut) {
  const PlaceCase& c = GetParam();
  PlacedCell cell{};
  ASSERT_EQ(PlaceCell(c.bytes, 0x1234, cell), c.fate);
  if (c.fate != CellFate::kPlaced) return;
  EXPECT_EQ(cell.at, SecondsOf(c.at.year, c.at.month, c.at.day, c.at.hour,
                               c.at.minute, c.at.second));
  EXPECT_EQ(cell.states, 0x1234);
  EXPECT_EQ(cell.startMark, c.start);
  EXPECT_EQ(cell.stopMark, c.stop);
}

constexpr CellFate kPlaced = CellFate::kPlaced, kEmpty = CellFate::kEmpty,
                   kUndated = CellFate::kUndated;

INSTANTIATE_TEST_SUITE_P(
    Cells, CellPlacement,
    ::testing::Values(
        PlaceCase{
            "Plain", {9, 4, 17, 8, 5, 0}, kPlaced, {2009, 4, 17, 8, 5, 0}},
        PlaceCase{"StartAndStopMarks",
                  {9, 34, 51, 8, 5, 0},
                  kPlaced,
                  {2009, 4, 11, 8, 5, 0},
                  true,
                  true},
        PlaceCase{"StartMarkOnDecember",
                  {9, 42, 31, 23, 59, 59},
                  kPlaced,
                  {2009, 12, 31, 23, 59, 59},
                  true},
        PlaceCase{
            "YearZero", {0, 1, 1, 0, 0, 0}, kPlaced, {2000, 1, 1, 0, 0, 0}},
        PlaceCase{
            "Year254", {254, 1, 1, 0, 0, 0}, kPlaced, {2254, 1, 1, 0, 0, 0}},
        PlaceCase{
            "LeapDay", {8, 2, 29, 12, 0, 0}, kPlaced, {2008, 2, 29, 12, 0, 0}},
        PlaceCase{"EmptyCell", {9, 255, 17, 8, 5, 0}, kEmpty},
        PlaceCase{"EmptyCellWithStopMark", {9, 255, 45, 8, 5, 0}, kEmpty},
        PlaceCase{"Year255", {255, 4, 17, 8, 5, 0}, kUndated},
        PlaceCase{"DayLeftOut", {9, 4, 255, 8, 5, 0}, kUndated},
        PlaceCase{"MonthZeroAfterStartMark", {9, 30, 17, 8, 5, 0}, kUndated},
        PlaceCase{"DayZeroAfterStopMark", {9, 4, 40, 8, 5, 0}, kUndated},
        PlaceCase{"Month13", {9, 13, 1, 8, 5, 0}, kUndated},
        PlaceCase{"April31", {9, 4, 31, 8, 5, 0}, kUndated},
        PlaceCase{"February29NotALeapYear", {9, 2, 29, 8, 5, 0}, kUndated},
        PlaceCase{"Hour24", {9, 4, 17, 24, 0, 0}, kUndated},
        PlaceCase{"Minute60", {9, 4, 17, 8, 60, 0}, kUndated},
        PlaceCase{"Second255", {9, 4, 17, 8, 5, 255}, kUndated}),
    [](const auto& info) { return std::string(info.param.name); });

// Every value of each byte, the others those of a plain cell (17 April 2009,
// 08:05:00): placed exactly when the value is one a calendar holds.
TEST(CellPlacement, EveryByteValue) {
  // A member pointer picks the byte to vary, so one loop serves the six fields.
  struct Field {
    const char* name;
    std::uint8_t CellBytes::*byte;
    std::function<CellFate(int)> expected;
  };
  auto placedIf = [](bool placed) { return placed ? kPlaced : kUndated; };
  const Field fields[] = {
      {"year", &CellBytes::year, [&](int v) { return placedIf(v != 255); }},
      {"month", &CellBytes::month,
       [&](int v) {
         // 255 marks an empty cell and is settled before the date check. 31 to 42 are the months 1
         // to 12 with the start mark; 13 to 30 name no month either way.
         return v == 255
                    ? kEmpty
                    : placedIf((v >= 1 && v <= 12) || (v >= 31 && v <= 42));
       }},
      {"day", &CellBytes::day,
       [&](int v) {
         // April has 30 days, so 31 is refused, as is 71, which is day 31 with the stop mark.
         return placedIf((v >= 1 && v <= 30) || (v >= 41 && v <= 70));
       }},
      {"hour", &CellBytes::hour, [&](int v) { return placedIf(v <= 23); }},
      {"minute", &CellBytes::minute, [&](int v) { return placedIf(v <= 59); }},
      {"second", &CellBytes::second, [&](int v) { return placedIf(v <= 59); }},
  };
  for (const Field& f : fields) {
    for (int v = 0; v < 256; ++v) {
      CellBytes bytes{9, 4, 17, 8, 5, 0};
      bytes.*f.byte = static_cast<std::uint8_t>(v);
      PlacedCell cell{};
      EXPECT_EQ(PlaceCell(bytes, 0, cell), f.expected(v))
          << f.name << " byte " << v;
    }
  }
}

Seconds At(int hour) { return SecondsOf(2009, 4, 17, hour, 0, 0); }

// Cells out of time order, with marks, an empty and an undated cell.
DumpTimeline SampleDump() {
  DumpTimeline dump;
  dump.BeginDump();
  dump.AddCell({9, 34, 17, 10, 0, 0}, 0x0001);   // 10:00, start mark
  dump.AddCell({9, 4, 17, 9, 0, 0}, 0x0000);     // 09:00
  dump.AddCell({9, 255, 17, 9, 30, 0}, 0xffff);  // empty
  dump.AddCell({255, 4, 17, 9, 45, 0}, 0xffff);  // year 255
  dump.AddCell({9, 4, 57, 11, 0, 0}, 0x0001);    // 11:00, stop mark
  dump.AddCell({9, 4, 17, 12, 0, 0}, 0x0000);    // 12:00
  return dump;
}

TEST(DumpTimeline, CellsOnTheirOwnDatesWithMarksAndGaps) {
  const DumpTimeline dump = SampleDump();
  EXPECT_EQ(dump.EmptyCells(), 1);
  EXPECT_EQ(dump.UndatedCells(), 1);
  ASSERT_EQ(dump.Cells().size(), 4u);
  // The 09:00 cell was added second yet opens the first band, so cells are read in time order. A
  // cell's states hold until the next cell, except that the stop mark at 11:00 makes the hour
  // after it a gap. Nothing follows the last cell, so its band has no length.
  EXPECT_EQ(Bands(dump, 0, 0),
            (std::vector<Band>{{At(9), At(10), LaneState::kOff},
                               {At(10), At(11), LaneState::kOn},
                               {At(11), At(12), LaneState::kGap},
                               {At(12), At(12), LaneState::kOff}}));
  const std::vector<Mark> marks = dump.Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].at, At(10));
  EXPECT_EQ(marks[0].kind, MarkKind::kStart);
  EXPECT_EQ(marks[1].at, At(11));
  EXPECT_EQ(marks[1].kind, MarkKind::kStop);
  EXPECT_EQ(dump.Extent(0), (std::pair{At(9), At(12)}));
}

TEST(DumpTimeline, ANewDumpReplacesTheLast) {
  DumpTimeline dump = SampleDump();
  dump.BeginDump();
  // A dump that has begun but holds no cells still counts as a dump; it has no extent at all,
  // rather than one of zero length.
  EXPECT_TRUE(dump.HasDump());
  EXPECT_TRUE(dump.Cells().empty());
  EXPECT_EQ(dump.EmptyCells(), 0);
  EXPECT_FALSE(dump.Extent(0));
  dump.AddCell({10, 1, 1, 0, 0, 0}, 1);
  EXPECT_EQ(
      Bands(dump, 0, 0),
      (std::vector<Band>{{SecondsOf(2010, 1, 1, 0, 0, 0),
                          SecondsOf(2010, 1, 1, 0, 0, 0), LaneState::kOn}}));
}

TEST(DumpTimeline, ColumnsShowEveryCellEvenTheLast) {
  const DumpTimeline dump = SampleDump();
  std::vector<ColumnSummary> columns;
  // Half-hour columns from 08:30 to 12:30.
  SummariseColumns(dump, static_cast<double>(At(8) + 1800), 1800, 8, 0,
                   columns);
  // The stop-marked cell of 11:00 and the last cell show in their column.
  const LaneState lane0[] = {LaneState::kGap, LaneState::kOff, LaneState::kOff,
                             LaneState::kOn,  LaneState::kOn,  LaneState::kOn,
                             LaneState::kGap, LaneState::kOff};
  // Column 5, from 11:00, is on although the bands show a gap from there: the stop-marked cell
  // itself is drawn. Column 7 shows the 12:00 cell despite its band of no length.
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(StateOf(columns[c], 0), lane0[c]) << "column " << c;
  }
}

}  // namespace
}  // namespace timeline
