/*
 * Checks the range before multiplying, so the product cannot overflow.
 */
#include "station/auto_save_period.h"

#include <limits>
#include <string>

#include "i18n/format.h"
#include "i18n/texts.h"

int AutoSavePeriodMs(std::int32_t seconds, i18n::Language language) {
  // 2147483647 / 1000 gives 2147483 seconds, the longest period whose milliseconds still fit.
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<int>::max() / 1000;
  if (seconds < 0 || seconds > kMaxSeconds) {
    throw EPeriodError(i18n::FormatText(
        i18n::AutoSavePeriodRangeFormat[language],
        {std::to_string(seconds), std::to_string(kMaxSeconds)}));
  }
  return static_cast<int>(seconds * 1000);
}
