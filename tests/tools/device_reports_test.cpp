// The simulator's reports are the device's wire format, and its sequence is
// the device's: start, changes, a dump with every kind of cell, stop.
#include "tools/device_reports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "decoder/report_decoder.h"
#include "tests/support/fake_host.h"

namespace {

using relaysim::Bytes;

// The 16 state bits follow the kind byte '1' as two bytes, the low one first: 0x8001 goes out as
// 0x01, 0x80.
TEST(DeviceReports, StatusReportsCarryTheStateBitsLowByteFirst) {
  EXPECT_EQ(relaysim::StatusReport('1', 0x8001), (Bytes{'1', 0x01, 0x80}));
  // Only the low 16 bits of a larger number travel: 0x12345 loses its leading 1 and goes out as
  // 0x45, 0x23.
  EXPECT_EQ(relaysim::NumberedReport(0x12345), (Bytes{'1', 0x45, 0x23}));
}

// A cell is the year less 2000, month, day, hour, minute, second, two state bytes with the low one
// first, and a closing zero.
TEST(DeviceReports, AMemoryDumpHasNineBytesPerCellWithItsMarks) {
  relaysim::MemoryCell plain{2010, 1, 21, 14, 5, 9, 0x0201};
  relaysim::MemoryCell started = plain;
  started.startMark = true;
  relaysim::MemoryCell stopped = plain;
  stopped.stopMark = true;
  relaysim::MemoryCell empty;
  empty.empty = true;
  const Bytes dump =
      relaysim::MemoryDumpReport({plain, started, stopped, empty});
  // The marks share bytes with the date: a start adds 30 to the month (1 becomes 31), a stop adds
  // 40 to the day (21 becomes 61). An empty cell is eight bytes of 255, but its ninth is still
  // zero.
  EXPECT_EQ(dump, (Bytes{'3',                                          //
                         10,  1,   21,  14,  5,   9,   0x01, 0x02, 0,  //
                         10,  31,  21,  14,  5,   9,   0x01, 0x02, 0,  //
                         10,  1,   61,  14,  5,   9,   0x01, 0x02, 0,  //
                         255, 255, 255, 255, 255, 255, 255,  255,  0}));
}

TEST(DeviceScript, PlaysStartChangesDumpAndStopInALoop) {
  relaysim::DeviceScript script(7);
  std::string kinds;
  for (int i = 0; i < 40; ++i) {
    const auto step = script.Next();
    // Stops the test before report[0] is read from an empty report.
    ASSERT_FALSE(step.report.empty());
    kinds += static_cast<char>(step.report[0]);
    if (step.report[0] != '3') {
      EXPECT_EQ(step.report.size(), 3u);
    }
    EXPECT_GE(step.pauseAfter.count(), 1000) << "human pace";
  }
  // 0 1..1 3 2, again and again, with three to six changes each time.
  std::size_t at = 0;
  int cycles = 0;
  while (at < kinds.size()) {
    // A cycle ends at its '2'; the steps left after the last '2' are an unfinished cycle and are
    // not judged.
    const std::size_t stop = kinds.find('2', at);
    if (stop == std::string::npos) break;
    const std::string cycle = kinds.substr(at, stop - at + 1);
    EXPECT_EQ(cycle.front(), '0') << cycle;
    EXPECT_EQ(cycle.substr(cycle.size() - 2), "32") << cycle;
    const auto changes = std::count(cycle.begin(), cycle.end(), '1');
    // Start, dump and stop are the three that are not changes, so this equality leaves no room for
    // another kind in between: 011132 has six letters and three changes.
    EXPECT_EQ(changes, static_cast<long>(cycle.size()) - 3) << cycle;
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 6);
    at = stop + 1;
    ++cycles;
  }
  // The longest cycle is nine steps (start, six changes, dump, stop), so 40 steps hold at least
  // four whole ones.
  EXPECT_GE(cycles, 3);
}

TEST(DeviceScript, EveryChangeChangesAnInputAndTheDumpHasEveryKindOfCell) {
  relaysim::DeviceScript script(3);
  FakeHost host;
  decoder::ReportDecoder decoder(host);
  Bytes last;
  Bytes dump;
  // With at most six changes the first dump comes no later than the eighth step, so twelve steps
  // contain one and run on into the next cycle.
  for (int i = 0; i < 12; ++i) {
    const auto step = script.Next();
    if (step.report[0] == '1') {
      // The first change after a start differs from it by the kind byte already; between two
      // changes in a row it is the states that must differ.
      EXPECT_NE(step.report, last);
      const std::size_t before = host.lines.size();
      decoder.ReceiveData(step.report.data(), step.report.size());
      EXPECT_GT(host.lines.size(), before) << "a change writes its lines";
    }
    if (step.report[0] == '3' && dump.empty()) dump = step.report;
    if (step.report[0] != '3') last = step.report;
  }
  // A dump of the kind byte alone would pass the check for whole cells below with no cell in it.
  ASSERT_GT(dump.size(), 1u);
  ASSERT_EQ((dump.size() - 1) % 9, 0u);
  bool start = false, stop = false, empty = false, plain = false;
  for (std::size_t at = 1; at + 8 <= dump.size(); at += 9) {
    const std::uint8_t month = dump[at + 1], day = dump[at + 2];
    // The empty cell is told first: its 255 would otherwise count as both a start and a stop mark.
    if (month == 255) {
      empty = true;
      continue;
    }
    start |= month >= 30;
    stop |= day >= 40;
    plain |= month < 30 && day < 40;
  }
  EXPECT_TRUE(start && stop && empty && plain);
}

// The dump's cells are the minutes before the device's clock: going back
// over a minute, an hour, a day, a month or a year boundary takes the
// larger fields back with it, and the cells stay in order with the start
// mark before the stop mark.
TEST(DeviceScript, DumpCellsAreDatedInTheMinutesBeforeTheClock) {
  using Moment = std::array<int, 6>;  // year, month, day, hour, minute, second
  struct Case {
    Moment now;
    Moment first;  // the oldest cell, eight minutes back at second 0
    Moment last;   // the newest, one minute back at second 49
  };
  // The seconds of the clock play no part in the cells: at 11:08:59 the oldest is 11:00:00. Each
  // boundary has its case, among them the leap day, where eight minutes before 00:05 on 1 March
  // 2024 is 23:57 on 29 February.
  const Case cases[] = {
      {{2026, 12, 31, 11, 30, 15},
       {2026, 12, 31, 11, 22, 0},
       {2026, 12, 31, 11, 29, 49}},
      {{2026, 12, 31, 11, 4, 0},
       {2026, 12, 31, 10, 56, 0},
       {2026, 12, 31, 11, 3, 49}},
      {{2026, 12, 31, 11, 8, 59},
       {2026, 12, 31, 11, 0, 0},
       {2026, 12, 31, 11, 7, 49}},
      {{2026, 12, 31, 11, 0, 0},
       {2026, 12, 31, 10, 52, 0},
       {2026, 12, 31, 10, 59, 49}},
      {{2026, 6, 15, 0, 3, 0},
       {2026, 6, 14, 23, 55, 0},
       {2026, 6, 15, 0, 2, 49}},
      {{2026, 5, 1, 0, 0, 30},
       {2026, 4, 30, 23, 52, 0},
       {2026, 4, 30, 23, 59, 49}},
      {{2024, 3, 1, 0, 5, 0}, {2024, 2, 29, 23, 57, 0}, {2024, 3, 1, 0, 4, 49}},
      {{2027, 1, 1, 0, 1, 0},
       {2026, 12, 31, 23, 53, 0},
       {2027, 1, 1, 0, 0, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.now));
    // The third argument stands in for the computer's clock, so the dates do not depend on when
    // the test runs.
    relaysim::DeviceScript script(5, std::chrono::milliseconds(3000), [&] {
      std::tm t{};
      // std::tm counts years from 1900 and months from 0.
      t.tm_year = c.now[0] - 1900;
      t.tm_mon = c.now[1] - 1;
      t.tm_mday = c.now[2];
      t.tm_hour = c.now[3];
      t.tm_min = c.now[4];
      t.tm_sec = c.now[5];
      return t;
    });
    Bytes dump;
    while (dump.empty()) {
      const auto step = script.Next();
      if (step.report[0] == '3') dump = step.report;
    }
    std::vector<Moment> cells;
    int startAt = -1, stopAt = -1;
    for (std::size_t at = 1; at + 8 <= dump.size(); at += 9) {
      // Empty cells hold no date and would spoil the order checked below.
      if (dump[at + 1] == 255) continue;
      int month = dump[at + 1], day = dump[at + 2];
      // Plain months end at 12 and marked ones begin at 31, so the mark can be told and taken off;
      // for days the ranges are 1 to 31 and 41 to 71.
      if (month > 30) {
        month -= 30;
        // Taken before the cell is added, so the size is the index it is about to get.
        startAt = static_cast<int>(cells.size());
      }
      if (day > 40) {
        day -= 40;
        stopAt = static_cast<int>(cells.size());
      }
      cells.push_back({2000 + dump[at], month, day, dump[at + 3], dump[at + 4],
                       dump[at + 5]});
    }
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells.front(), c.first);
    EXPECT_EQ(cells.back(), c.last);
    // Arrays compare field by field from the year down to the second, which makes their order the
    // order in time.
    EXPECT_TRUE(std::is_sorted(cells.begin(), cells.end()));
    EXPECT_LT(cells.back(), c.now);
    EXPECT_EQ(startAt, 0);
    // Also fails when no stop mark was found, as stopAt is then still -1.
    EXPECT_GT(stopAt, startAt);
  }
}

}  // namespace
