// The platform's conversion of a field's text to a signed 32-bit integer.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Leading blanks are skipped; then an optional sign and decimal digits, or
// hexadecimal digits after "$", "x" or "0x" (either case). The text must end
// with the last digit and the value must fit in 32 signed bits; otherwise
// throws EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
