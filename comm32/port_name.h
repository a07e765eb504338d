// Which device a port name opens.
#pragma once

#include <string>
#include <string_view>

namespace comm32 {

// On Windows the name as is. Elsewhere "COM" + a decimal n (n >= 1) is
// /dev/ttyS(n-1); "COM" + a text starting with "/" is that path; "COM" + any
// other text is /dev/ + that text. A name without "COM" is taken as is.
std::string SystemPortName(std::string_view commPort);

// The same for the platform we are not built for, so both rules are tested.
std::string PosixPortName(std::string_view commPort);

}  // namespace comm32
