// How far one run of a station is stored: the highest seq up to which every
// event is in the database (contiguous), the highest seq seen, and what is
// held in between. What lies between and is not held is a gap, to be asked
// of the station again.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "recorder/records.h"

namespace recorder {

class RunProgress {
 public:
  // More ranges than this in one run are not tracked (the database still
  // holds them): a publisher sending every other seq cannot grow it.
  static constexpr std::size_t kMostRanges = 4096;

  explicit RunProgress(std::int64_t contiguous = 0)
      : contiguous_(contiguous), highest_(contiguous) {}

  // Seqs held: stored, or known never to come (a station's own overflow).
  void Add(SeqRange held);
  void Add(std::int64_t seq) { Add(SeqRange{seq, seq}); }

  std::int64_t contiguous() const { return contiguous_; }
  std::int64_t highest() const { return highest_; }
  bool complete() const { return contiguous_ == highest_; }
  // The gaps, lowest first.
  std::vector<SeqRange> Missing() const;

 private:
  std::int64_t contiguous_;
  std::int64_t highest_;
  std::map<std::int64_t, std::int64_t> held_;  // first -> last, above
                                               // contiguous_+1, disjoint
};

}  // namespace recorder
