// The second line of the box that the spec's "Ошибка открытия порта" opens:
// in the current language, the port as the system was given it and why it
// did not open.
#pragma once

#include <string>

#include "comm32/comms_error.h"
#include "i18n/texts.h"

// Empty for every other failure of the serial component.
std::string PortOpenDetail(const ECommsError& error, i18n::Language language);
