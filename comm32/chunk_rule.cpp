#include "comm32/chunk_rule.h"

#include <algorithm>

namespace comm32 {

bool ChunkGatherer::Add(std::string_view bytes, Clock::time_point now) {
  pending_.append(bytes.substr(0, Room()));
  if (!bytes.empty()) last_ = now;
  return pending_.size() >= max_;
}

std::string ChunkGatherer::HandOver() {
  std::string chunk;
  chunk.swap(pending_);
  return chunk;
}

std::vector<std::string> CutIntoChunks(const std::vector<Arrival>& arrivals,
                                       std::chrono::milliseconds interval,
                                       GatheredChunkAtClose atClose,
                                       std::size_t maxChunk) {
  ChunkGatherer gatherer(interval, maxChunk);
  std::vector<std::string> chunks;
  const ChunkGatherer::Clock::time_point start{};
  for (const Arrival& a : arrivals) {
    const auto now = start + a.at;
    if (gatherer.EndedBy(now)) chunks.push_back(gatherer.HandOver());
    std::string_view rest = a.bytes;
    while (!rest.empty()) {
      const std::size_t n = std::min(rest.size(), gatherer.Room());
      if (gatherer.Add(rest.substr(0, n), now)) {
        chunks.push_back(gatherer.HandOver());
      }
      rest.remove_prefix(n);
    }
  }
  if (!gatherer.Empty() && atClose == GatheredChunkAtClose::kHandOver) {
    chunks.push_back(gatherer.HandOver());
  }
  return chunks;
}

}  // namespace comm32
