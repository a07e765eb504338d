#include "logstore/log_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace logstore {

void LogLines::Append(std::string_view line) {
  if (line.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("log line too long");
  }
  if (blocks_.empty() ||
      blocks_.back().capacity - blocks_.back().used < line.size()) {
    // A line longer than a block gets a block of its own size.
    Block block;
    block.capacity = std::max(kBlockSize, line.size());
    block.data = std::make_unique_for_overwrite<char[]>(block.capacity);
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  if (!line.empty())
    std::memcpy(block.data.get() + block.used, line.data(), line.size());
  index_.push_back({static_cast<std::uint32_t>(blocks_.size() - 1),
                    static_cast<std::uint32_t>(block.used),
                    static_cast<std::uint32_t>(line.size())});
  block.used += line.size();
}

std::string_view LogLines::Line(std::size_t i) const {
  const Entry& e = index_.at(i);
  return {blocks_[e.block].data.get() + e.offset, e.length};
}

void LogLines::Clear() {
  blocks_.clear();
  index_.clear();
}

std::size_t LogLines::BytesReserved() const {
  std::size_t bytes =
      blocks_.capacity() * sizeof(Block) + index_.size() * sizeof(Entry);
  for (const Block& b : blocks_) bytes += b.capacity;
  return bytes;
}

}  // namespace logstore
