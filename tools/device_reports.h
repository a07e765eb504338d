// Reports of the relay control device, in its wire format, and the device's
// usual sequence of them. Used by the simulator, the tests and the benchmark.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace relaysim {

using Bytes = std::vector<std::uint8_t>;

// The report kinds as the device sends them. The monitor's side has its own
// (wire/contract.h); this copy stays separate on purpose, so that the tests
// that feed the monitor with these reports check it against the device's
// reading of the format, not against its own.

inline constexpr std::uint8_t kControlStart = '0';
inline constexpr std::uint8_t kInputChange = '1';
inline constexpr std::uint8_t kControlStop = '2';
inline constexpr std::uint8_t kMemoryDump = '3';

// Input states on the wire: bit i (0..15) of `bits` belongs to input i + 1,
// and a set bit means state 0. Low byte first.
Bytes StatusReport(std::uint8_t kind, std::uint16_t bits);

struct MemoryCell {
  int year = 2010;  // 2000..2255
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::uint16_t bits = 0;
  bool startMark = false;  // month + 30
  bool stopMark = false;   // day + 40
  bool empty = false;      // an unwritten cell: every byte 255
};

// '3', then nine bytes per cell: the eight cell bytes and an unused 0.
Bytes MemoryDumpReport(const std::vector<MemoryCell>& cells);

// Report n of a numbered burst: an input change whose state bytes are the
// low 16 bits of n, so a reader can check order and loss.
Bytes NumberedReport(std::uint32_t n);

// The device as it behaves: control starts, inputs change at human pace, the
// event memory is dumped (marked, empty and plain cells), control stops;
// then again.
class DeviceScript {
 public:
  struct Step {
    Bytes report;
    std::chrono::milliseconds pauseAfter;
    std::string what;  // a short description for the console
  };

  // The device's clock: the local civil time of the moment it is asked.
  using Clock = std::function<std::tm()>;

  // `changePause` is the mean pause after an input change; without a clock
  // the device reads the computer's local time.
  explicit DeviceScript(
      std::uint32_t seed,
      std::chrono::milliseconds changePause = std::chrono::milliseconds(3000),
      Clock clock = {});
  Step Next();

 private:
  std::chrono::milliseconds Around(std::chrono::milliseconds mean);
  std::vector<MemoryCell> DumpCells();

  std::mt19937 random_;
  std::chrono::milliseconds changePause_;
  Clock clock_;
  std::uint16_t bits_ = 0;
  int phase_ = 0;  // 0 start, 1..changes_ changes, then dump, then stop
  int changes_ = 0;
};

}  // namespace relaysim
