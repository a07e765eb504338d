/*
 * Encodes the simulated device's reports as bytes and plays its endless cycle of them. Calls to
 * Next move phase_ through a start, three to six input changes, a memory dump and a stop, while
 * bits_ carries the input states on into the next cycle. Pauses, flipped inputs and dump contents
 * draw on one generator, so adding or reordering a draw changes what follows for a given seed.
 */
#include "tools/device_reports.h"

#include <ctime>
#include <utility>

#include "tools/local_time.h"

namespace relaysim {

Bytes StatusReport(std::uint8_t kind, std::uint16_t bits) {
  return {kind, static_cast<std::uint8_t>(bits & 0xFF),
          static_cast<std::uint8_t>(bits >> 8)};
}

Bytes MemoryDumpReport(const std::vector<MemoryCell>& cells) {
  Bytes out{kMemoryDump};
  for (const MemoryCell& c : cells) {
    if (c.empty) {
      // Eight bytes only: the unused ninth is added below for empty and written cells alike, which
      // keeps the cells at a fixed size.
      out.insert(out.end(), 8, 0xFF);
    } else {
      out.push_back(static_cast<std::uint8_t>(c.year - 2000));
      // The mark shares the byte with the month without ambiguity: March is 3, marked 33. Likewise
      // day 5 becomes 45 with a stop mark.
      out.push_back(
          static_cast<std::uint8_t>(c.month + (c.startMark ? 30 : 0)));
      out.push_back(static_cast<std::uint8_t>(c.day + (c.stopMark ? 40 : 0)));
      out.push_back(static_cast<std::uint8_t>(c.hour));
      out.push_back(static_cast<std::uint8_t>(c.minute));
      out.push_back(static_cast<std::uint8_t>(c.second));
      out.push_back(static_cast<std::uint8_t>(c.bits & 0xFF));
      out.push_back(static_cast<std::uint8_t>(c.bits >> 8));
    }
    out.push_back(0);
  }
  return out;
}

Bytes NumberedReport(std::uint32_t n) {
  // The cast keeps the low 16 bits, so report 65536 carries 0 again.
  return StatusReport(kInputChange, static_cast<std::uint16_t>(n));
}

DeviceScript::DeviceScript(std::uint32_t seed,
                           std::chrono::milliseconds changePause, Clock clock)
    : random_(seed), changePause_(changePause), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return LocalTime(std::time(nullptr)); };
}

std::chrono::milliseconds DeviceScript::Around(std::chrono::milliseconds mean) {
  // Evenly spread from half the mean to one and a half times it: 3000 ms gives 1500 to 4500.
  std::uniform_int_distribution<long long> d(mean.count() / 2,
                                             mean.count() * 3 / 2);
  return std::chrono::milliseconds(d(random_));
}

std::vector<MemoryCell> DeviceScript::DumpCells() {
  // The memory holds the last few events, one a minute in the minutes
  // before the present one. Civil arithmetic on the device's own clock, so
  // that going back over an hour, a day or a year changes those fields too.
  using namespace std::chrono;
  const std::tm t = clock_();
  const sys_days today{year{t.tm_year + 1900} /
                       month{static_cast<unsigned>(t.tm_mon + 1)} /
                       day{static_cast<unsigned>(t.tm_mday)}};
  const sys_seconds thisMinute = today + hours{t.tm_hour} + minutes{t.tm_min};
  std::vector<MemoryCell> cells;
  std::uniform_int_distribution<int> bit(0, 15);
  // A copy, so that the flips made up for the dump leave the device's present inputs, and the stop
  // report after it, untouched.
  std::uint16_t bits = bits_;
  const int count = 8;
  for (int i = 0; i < count; ++i) {
    // At 12:00 the cells run from 11:52:00 to 11:59:49. The seconds stay below 60, so the times
    // rise and end before the present minute.
    const sys_seconds at = thisMinute - minutes{count - i} + seconds{i * 7};
    const sys_days date = floor<days>(at);
    const year_month_day ymd{date};
    const hh_mm_ss<seconds> clock{at - date};
    MemoryCell c;
    c.year = static_cast<int>(ymd.year());
    c.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    c.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    c.hour = static_cast<int>(clock.hours().count());
    c.minute = static_cast<int>(clock.minutes().count());
    c.second = static_cast<int>(clock.seconds().count());
    bits ^= static_cast<std::uint16_t>(1u << bit(random_));
    c.bits = bits;
    c.startMark = i == 0;
    c.stopMark = i == count - 3;
    cells.push_back(c);
  }
  MemoryCell empty;
  empty.empty = true;
  cells.push_back(empty);
  cells.push_back(empty);
  return cells;
}

DeviceScript::Step DeviceScript::Next() {
  using std::chrono::milliseconds;
  if (phase_ == 0) {
    changes_ = std::uniform_int_distribution<int>(3, 6)(random_);
    ++phase_;
    return {StatusReport(kControlStart, bits_), Around(changePause_),
            "control start"};
  }
  if (phase_ <= changes_) {
    ++phase_;
    // One to three inputs change at once.
    const int n = std::uniform_int_distribution<int>(1, 3)(random_);
    std::uniform_int_distribution<int> bit(0, 15);
    // The same input may be drawn twice and flip back, so a report can change fewer inputs than n,
    // or none.
    for (int i = 0; i < n; ++i)
      bits_ ^= static_cast<std::uint16_t>(1u << bit(random_));
    return {StatusReport(kInputChange, bits_), Around(changePause_),
            "input change"};
  }
  if (phase_ == changes_ + 1) {
    ++phase_;
    return {MemoryDumpReport(DumpCells()), Around(changePause_), "memory dump"};
  }
  // Only the phase starts over; bits_ stays, so the next control start reports the states this
  // stop did.
  phase_ = 0;
  return {StatusReport(kControlStop, bits_), Around(changePause_ * 2),
          "control stop"};
}

}  // namespace relaysim
