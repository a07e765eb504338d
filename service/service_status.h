// The service's state in one line, as the service manager shows it
// (systemctl status): what the run is doing now, in the station's language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "i18n/texts.h"

namespace service {

// "1,234": the count with its digits in groups of three, as the language
// writes them.
std::string GroupedCount(std::uint64_t count, i18n::Language language);

// "line ok, 1,234 lines since the last save".
std::string LineOkStatus(std::uint64_t unsavedLines, i18n::Language language);
// "waiting for /dev/ttyUSB0".
std::string WaitingStatus(std::string_view port, i18n::Language language);
std::string StartingStatus(i18n::Language language);
std::string StoppingStatus(i18n::Language language);

}  // namespace service
