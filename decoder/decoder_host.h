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
};

}  // namespace decoder
