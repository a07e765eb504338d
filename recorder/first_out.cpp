/*
 * Marks burst openings in one pass over neighbouring times: with a window of 100, times 0, 80, 160
 * and 300 mark 0 and 300.
 */
#include "recorder/first_out.h"

namespace recorder {

std::vector<bool> FirstOut(const std::vector<std::int64_t>& timesMs,
                           std::int64_t windowMs) {
  std::vector<bool> marks(timesMs.size(), false);
  std::int64_t burstStart = 0;
  for (std::size_t i = 0; i < timesMs.size(); ++i) {
    const bool starts = i == 0 || timesMs[i] - timesMs[i - 1] > windowMs;
    if (starts) burstStart = timesMs[i];
    marks[i] = timesMs[i] == burstStart;
  }
  return marks;
}

}  // namespace recorder
