// The auto-save timer's period from the seconds typed into its field.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "i18n/texts.h"

class EPeriodError : public std::range_error {
 public:
  using std::range_error::range_error;
};

// Milliseconds for `seconds`; 0 means no auto-save. A negative period, or one
// whose milliseconds do not fit the timer's int, throws EPeriodError with its
// message in `language`.
int AutoSavePeriodMs(std::int32_t seconds,
                     i18n::Language language = i18n::lgEnglish);
