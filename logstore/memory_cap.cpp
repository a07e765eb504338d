#include "logstore/memory_cap.h"

#include <algorithm>

namespace logstore {

std::uint64_t LogMemoryCapFor(std::uint64_t physical) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (physical == 0) return 1024 * kMiB;
  return std::clamp<std::uint64_t>(physical / 8, 64 * kMiB, 2048 * kMiB);
}

}  // namespace logstore
