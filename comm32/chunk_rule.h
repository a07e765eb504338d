// The chunking rule: the bytes read from the line are gathered into one
// chunk until ReadInterval passes after a byte with no further byte, or
// until the chunk holds wire::kMaxChunk bytes; a port that closes hands over
// what it was still gathering. Plain C++: the reader thread follows it, and
// a table test checks it without a line.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wire/contract.h"

namespace comm32 {

// What becomes of the chunk still being gathered when the port closes (Stop
// COM, closing the window): its bytes were read from the device, so it is
// handed over as a chunk of its own, like one the gap ended. Bytes the
// driver still holds unread are discarded.
enum class GatheredChunkAtClose { kHandOver, kDiscard };
inline constexpr GatheredChunkAtClose kGatheredChunkAtClose =
    GatheredChunkAtClose::kHandOver;

// The chunk being gathered, step by step, as the reader reads.
class ChunkGatherer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ChunkGatherer(std::chrono::milliseconds interval,
                         std::size_t maxChunk = wire::kMaxChunk)
      : interval_(interval), max_(maxChunk) {}

  // How many bytes the chunk still takes.
  std::size_t Room() const { return max_ - pending_.size(); }
  bool Empty() const { return pending_.empty(); }
  // The chunk ended before `now`: its last byte is ReadInterval old.
  bool EndedBy(Clock::time_point now) const {
    return !pending_.empty() && now - last_ >= interval_;
  }
  // Adds at most Room() bytes that arrived at `now`; true when the chunk is
  // full and must be handed over.
  bool Add(std::string_view bytes, Clock::time_point now);
  // The gathered chunk, handed over; empty when there is none.
  std::string HandOver();

 private:
  std::chrono::milliseconds interval_;
  std::size_t max_;
  std::string pending_;
  Clock::time_point last_{};
};

// Bytes that arrived together, `at` after the start.
struct Arrival {
  std::chrono::milliseconds at;
  std::string bytes;
};

// The chunks a line hands over for these arrivals, in order, when the port
// closes after the last one (`atClose` decides the chunk still gathered).
std::vector<std::string> CutIntoChunks(
    const std::vector<Arrival>& arrivals, std::chrono::milliseconds interval,
    GatheredChunkAtClose atClose = kGatheredChunkAtClose,
    std::size_t maxChunk = wire::kMaxChunk);

}  // namespace comm32
