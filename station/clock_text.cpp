/*
 * Takes one clock reading, so date and time belong together.
 */
#include "station/clock_text.h"

ClockText ClockTextNow() { return ClockTextAt(std::time(nullptr)); }

ClockText ClockTextAt(std::time_t moment) {
  return ClockTextOf(LocalTimeOf(moment));
}
