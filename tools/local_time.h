// The local time of a clock reading, for the simulated device's clock.
#pragma once

#include <ctime>

namespace relaysim {

// `moment` as local broken-down time; safe from any thread.
std::tm LocalTime(std::time_t moment);

}  // namespace relaysim
