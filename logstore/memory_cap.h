// How much memory the log's lines may take: a share of the machine's
// memory, bounded, so that a flood of lines never takes the machine's.
#pragma once

#include <cstdint>

namespace logstore {

// The machine's physical memory in bytes; 0 when the system does not say.
std::uint64_t PhysicalMemoryBytes();

// An eighth of `physical`, at least 64 MiB and at most 2 GiB; 1 GiB when
// `physical` is unknown (0).
std::uint64_t LogMemoryCapFor(std::uint64_t physical);
inline std::uint64_t DefaultLogMemoryCap() {
  return LogMemoryCapFor(PhysicalMemoryBytes());
}

}  // namespace logstore
