#include "station/clock_text.h"

ClockText ClockTextNow() { return ClockTextAt(std::time(nullptr)); }
