// What the decoder needs from its surroundings. The window implements it; the
// tests implement it with a fixed clock and fixed names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "i18n/texts.h"

namespace decoder {

// Indexed 0..15 for inputs 1..16; each entry is 1 or 0.
using InputStates = std::array<int, i18n::kInputCount>;

// The six date and time bytes of one memory cell, exactly as received: the
// month byte may carry the start mark, the day byte the stop mark, and 255
// stands for a value the cell does not hold.
struct DumpCellBytes {
  std::uint8_t year, month, day, hour, minute, second;
};

class DecoderHost {
 public:
  virtual ~DecoderHost() = default;

  // Appends one line to the log view. The host may gather the lines of one
  // chunk and show them together.
  virtual void AppendLogLine(std::string_view line) = 0;
  // Read at the moment a text is produced, never stored.
  virtual i18n::Language CurrentLanguage() const = 0;
  // The relay name of input 1..16, exactly as typed, read now.
  virtual std::string RelayName(int input) const = 0;
  // The current date (short format) and time (long format), read anew each
  // call.
  virtual std::string DateText() const = 0;
  virtual std::string TimeText() const = 0;

  // Trace hooks; a host without a trace leaves them empty.
  virtual void TraceChunkEntry(std::uint8_t b1, std::uint8_t b2,
                               std::uint8_t b3) {
    (void)b1, (void)b2, (void)b3;
  }
  virtual void TraceBitByte(std::uint8_t value) { (void)value; }
  virtual void TraceInputStates(const InputStates& states) { (void)states; }

  // State hooks, for a picture of the states beside the log; a host without
  // one leaves them empty. A start, change or stop report, after its lines:
  virtual void OnStatusReport(std::uint8_t kind, const InputStates& states) {
    (void)kind, (void)states;
  }
  // A memory dump report's first cell is about to be written; each of its
  // cells follows in memory order.
  virtual void OnMemoryDumpBegin() {}
  virtual void OnDumpCell(const DumpCellBytes& cell,
                          const InputStates& states) {
    (void)cell, (void)states;
  }
};

}  // namespace decoder
