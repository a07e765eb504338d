// The log view's lines: each line's UTF-8 text stored once, in large blocks
// that never move, with a small index. Appending costs the same at the ten
// millionth line as at the first: nothing already stored is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

namespace logstore {

class LogLines {
 public:
  LogLines() = default;
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  void Append(std::string_view line);
  std::size_t Count() const { return index_.size(); }
  std::string_view Line(std::size_t i) const;
  // Calls visit(line) for every line, first to last: a walk in order, far
  // cheaper per line than Line(i) for a whole save.
  template <typename Visit>
  void ForEachLine(Visit&& visit) const {
    for (const Entry& e : index_) {
      visit(std::string_view(BlockOf(e).data.get() + e.offset, e.length));
    }
  }
  void Clear();
  // Removes the `n` oldest lines (all when there are fewer); the blocks
  // that held only those are given back.
  void DropFirst(std::size_t n);

  // Bytes held for text and index, for the benchmark's memory figure.
  std::size_t BytesReserved() const;

 private:
  struct Entry {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };
  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  const Block& BlockOf(const Entry& e) const {
    return blocks_[e.block - firstBlock_];
  }

  // Block numbers count from the first block ever made: dropping blocks at
  // the front renumbers nothing.
  std::deque<Block> blocks_;
  std::uint32_t firstBlock_ = 0;
  std::deque<Entry> index_;  // grows in pieces, never copied whole
};

}  // namespace logstore
