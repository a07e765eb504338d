// Why a file of the program's own (the journal, the settings) could not be
// written, in the current language: the kind of the system's error where it
// has one, else the error's own text ("I/O error 5").
#pragma once

#include <exception>
#include <string>

#include "i18n/texts.h"

namespace ioerror {

std::string ReasonText(const std::exception& error, i18n::Language language);
std::string ReasonText(int code, i18n::Language language);

}  // namespace ioerror
