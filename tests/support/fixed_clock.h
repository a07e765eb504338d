// The tests' clock, 21.01.2010 14:05:09, and the options of a window that
// reads it in place of the system's.
#pragma once

#include "app/Unit1.h"
#include "app/platform_text.h"

inline ClockText FixedClock() { return ClockText{"21.01.2010", "14:05:09"}; }

inline WindowOptions FixedClockWindow() {
  WindowOptions options;
  options.clock = FixedClock;
  return options;
}
