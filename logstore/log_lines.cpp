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
  index_.push_back(
      {static_cast<std::uint32_t>(firstBlock_ + blocks_.size() - 1),
       static_cast<std::uint32_t>(block.used),
       static_cast<std::uint32_t>(line.size())});
  block.used += line.size();
}

std::string_view LogLines::Line(std::size_t i) const {
  const Entry& e = index_.at(i);
  return {BlockOf(e).data.get() + e.offset, e.length};
}

void LogLines::Clear() {
  blocks_.clear();
  index_.clear();
  firstBlock_ = 0;
}

void LogLines::DropFirst(std::size_t n) {
  if (n >= index_.size()) {
    Clear();
    return;
  }
  index_.erase(index_.begin(), index_.begin() + static_cast<std::ptrdiff_t>(n));
  index_.shrink_to_fit();
  // The first kept line's block and those after it stay.
  while (firstBlock_ < index_.front().block) {
    blocks_.pop_front();
    ++firstBlock_;
  }
}

std::size_t LogLines::BytesReserved() const {
  std::size_t bytes =
      blocks_.size() * sizeof(Block) + index_.size() * sizeof(Entry);
  for (const Block& b : blocks_) bytes += b.capacity;
  return bytes;
}

}  // namespace logstore
