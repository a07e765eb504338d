// The last memory dump of the device as states over time: each cell on its
// own date, its states holding until the next cell; start and stop marks
// become marks on the time axis. A cell without a date a calendar holds is
// left out, never guessed.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline/states_over_time.h"

namespace timeline {

// The six date and time bytes of a cell as the device sent them.
struct CellBytes {
  std::uint8_t year, month, day, hour, minute, second;
};

struct PlacedCell {
  Seconds at;
  StateBits states;
  bool startMark;
  bool stopMark;
};

// Why a cell is not in the picture.
enum class CellFate : std::uint8_t {
  kPlaced,
  kEmpty,    // month byte 255: the device's empty cell
  kUndated,  // year 255, day left out (255), or a date or time no calendar
             // holds (month 13, 31 April, hour 24, ...)
};

// The moment of a cell's bytes, with its marks; none when left out.
CellFate PlaceCell(const CellBytes& bytes, StateBits states, PlacedCell& out);

class DumpTimeline : public StatesOverTime {
 public:
  // A new dump replaces the last one.
  void BeginDump();
  CellFate AddCell(const CellBytes& bytes, StateBits states);

  bool HasDump() const { return hasDump_; }
  // The placed cells in time order; cells of one moment in memory order.
  const std::vector<PlacedCell>& Cells() const { return cells_; }
  int EmptyCells() const { return empty_; }
  int UndatedCells() const { return undated_; }

  std::optional<std::pair<Seconds, Seconds>> Extent(Seconds now) const override;
  // A cell's states hold until the next cell's moment; after a stop mark
  // there is a gap until the next cell. The last cell is a stretch of no
  // length.
  void ForEachSegment(
      Seconds from, Seconds to, Seconds now,
      const std::function<void(const Segment&)>& visit) const override;
  std::vector<Mark> Marks() const override;

 private:
  std::vector<PlacedCell> cells_;
  int empty_ = 0;
  int undated_ = 0;
  bool hasDump_ = false;
};

}  // namespace timeline
