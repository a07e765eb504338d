/*
 * Tracks the held seqs of a run: a range that joins the contiguous part extends it, and others
 * wait in held_ until the hole below them closes.
 */
#include "recorder/run_progress.h"

#include <algorithm>

namespace recorder {

void RunProgress::Add(SeqRange held) {
  if (held.last < held.first) return;
  highest_ = std::max(highest_, held.last);
  if (held.last <= contiguous_) return;
  std::int64_t first = std::max(held.first, contiguous_ + 1);
  std::int64_t last = held.last;
  // Merge with every range it touches or overlaps.
  auto it = held_.upper_bound(first);
  if (it != held_.begin()) {
    auto before = std::prev(it);
    if (before->second + 1 >= first) it = before;
  }
  while (it != held_.end() && it->first <= last + 1) {
    first = std::min(first, it->first);
    last = std::max(last, it->second);
    it = held_.erase(it);
  }
  // With contiguous_ at 5 and 8..9 held, adding 6..7 swallows 8..9 and moves contiguous_ to 9.
  if (first == contiguous_ + 1) {
    contiguous_ = last;
    return;
  }
  // At the limit the range is dropped, but highest_ already counts it, so Missing reports it as a
  // gap.
  if (held_.size() < kMostRanges) held_.emplace(first, last);
}

std::vector<SeqRange> RunProgress::Missing() const {
  std::vector<SeqRange> gaps;
  std::int64_t next = contiguous_ + 1;
  for (const auto& [first, last] : held_) {
    if (first > next) gaps.push_back({next, first - 1});
    next = last + 1;
  }
  if (next <= highest_ && held_.size() >= kMostRanges) {
    gaps.push_back({next, highest_});
  }
  return gaps;
}

}  // namespace recorder
