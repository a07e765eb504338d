/*
 * Builds the lines of the raw trace as strings from the values passed in; it keeps no state, and
 * the caller decides where the lines go.
 */
#include "diag/trace_lines.h"

#include "i18n/texts.h"

namespace diag {

namespace {
// Bytes 0x20 to 0x7e go in unchanged; another byte takes four characters, high digit first: for
// 0x1f the shift gives 1 and the mask f.
void AppendVisible(std::string& line, std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7f) {
    line += static_cast<char>(byte);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  line += "\\x";
  line += kHex[byte >> 4];
  line += kHex[byte & 0xf];
}
}  // namespace

std::string ArrivalLine(std::string_view timeText, std::string_view dateText) {
  std::string line(timeText);
  line += ' ';
  line += dateText;
  return line;
}

std::string InputStringLine(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  std::string line;
  AppendVisible(line, b1);
  AppendVisible(line, b2);
  AppendVisible(line, b3);
  line += i18n::TraceInputStringSuffix;
  return line;
}

std::string ByteLine(std::uint8_t value) {
  return std::to_string(value) + std::string(i18n::TraceByteSuffix);
}

// A state other than 1 shows as 0.
std::string StatesLine(std::span<const int> states) {
  std::string line;
  line.reserve(states.size());
  for (int s : states) line += s == 1 ? '1' : '0';
  return line;
}

}  // namespace diag
