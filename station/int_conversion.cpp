/*
 * Reads the text in one pass with a single index, past blanks, sign and base prefix to the digits,
 * and sends each refusal through one helper that throws with the whole original text.
 */
#include "station/int_conversion.h"

#include <limits>

#include "i18n/format.h"
#include "i18n/texts.h"

namespace {

[[noreturn]] void Fail(std::string_view text) {
  throw EConvertError(i18n::FormatText(i18n::NotAnIntegerFormat, {text}));
}

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  // A hex letter is refused in base 10: 'a' gives 10, which is not below 10, so the result is -1.
  return v < base ? v : -1;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' &&
             (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) Fail(text);  // no digit at all

  // The magnitude may reach 2^31 for the most negative value.
  const std::int64_t limit =
      std::int64_t{std::numeric_limits<std::int32_t>::max()} +
      (negative ? 1 : 0);
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) Fail(text);
    value = value * base + digit;
    // Checked after each digit, so value is at most 2^31 before the next step and the 64-bit
    // product cannot overflow; "$FFFFFFFF" fails here at its eighth digit.
    if (value > limit) Fail(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}
