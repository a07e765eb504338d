// The second line of the box that the program's own "Ошибка открытия порта"
// opens: in the current language, the port as the system was given it and why
// it did not open.
#pragma once

#include <exception>
#include <string>

#include "i18n/texts.h"

namespace station {

// Empty for every other failure (of the serial component or not).
std::string PortOpenDetail(const std::exception& failure,
                           i18n::Language language);

}  // namespace station
