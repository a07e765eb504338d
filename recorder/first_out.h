// The plant's sequence of events: input changes grouped into bursts, a
// change within the window of the one before it belonging to the same
// burst, and the first change of each burst marked first-out. Changes at
// the very same moment as a burst's first are first-out too: nothing tells
// which of them came first.
#pragma once

#include <cstdint>
#include <vector>

namespace recorder {

// `timesMs` in ascending order; one mark per time.
std::vector<bool> FirstOut(const std::vector<std::int64_t>& timesMs,
                           std::int64_t windowMs);

}  // namespace recorder
