/*
 * Turns the cells of a memory dump into dated states that can be drawn over time. PlaceCell takes
 * the marks off the date bytes and checks the date; AddCell files the placed cells by moment and
 * counts the others. ForEachSegment and Marks read that one sorted list, so its order is what
 * their results rest on.
 */
#include "timeline/dump_timeline.h"

#include <algorithm>

namespace timeline {

namespace {

constexpr std::uint8_t kAbsent = 255;
constexpr std::uint8_t kStartMarkFrom = 30;
constexpr std::uint8_t kStopMarkFrom = 40;

}  // namespace

CellFate PlaceCell(const CellBytes& b, StateBits states, PlacedCell& out) {
  // Tested before the marks, since 255 would also pass for a month with a start mark.
  if (b.month == kAbsent) return CellFate::kEmpty;
  // An erased year byte holds no year: 2255 would be a guess.
  if (b.year == kAbsent || b.day == kAbsent) return CellFate::kUndated;
  const bool start = b.month >= kStartMarkFrom;
  const bool stop = b.day >= kStopMarkFrom;
  // Month byte 31 is January with a mark; 30 leaves month 0, which ValidMoment refuses.
  const int month = start ? b.month - kStartMarkFrom : b.month;
  const int day = stop ? b.day - kStopMarkFrom : b.day;
  const auto at =
      ValidMoment(2000 + b.year, month, day, b.hour, b.minute, b.second);
  if (!at) return CellFate::kUndated;
  out = {*at, states, start, stop};
  return CellFate::kPlaced;
}

void DumpTimeline::BeginDump() {
  cells_.clear();
  empty_ = undated_ = 0;
  hasDump_ = true;
}

CellFate DumpTimeline::AddCell(const CellBytes& bytes, StateBits states) {
  // A cell that arrives without a BeginDump opens a dump itself.
  if (!hasDump_) BeginDump();
  PlacedCell cell{};
  const CellFate fate = PlaceCell(bytes, states, cell);
  switch (fate) {
    case CellFate::kPlaced: {
      // Kept in time order as cells arrive; equal moments keep memory order.
      auto at = std::upper_bound(
          cells_.begin(), cells_.end(), cell.at,
          [](Seconds t, const PlacedCell& c) { return t < c.at; });
      cells_.insert(at, cell);
      break;
    }
    case CellFate::kEmpty:
      ++empty_;
      break;
    case CellFate::kUndated:
      ++undated_;
      break;
  }
  return fate;
}

std::optional<std::pair<Seconds, Seconds>> DumpTimeline::Extent(Seconds) const {
  if (cells_.empty()) return {};
  return std::pair{cells_.front().at, cells_.back().at};
}

void DumpTimeline::ForEachSegment(
    Seconds from, Seconds to, Seconds,
    const std::function<void(const Segment&)>& visit) const {
  // The first cell whose stretch (up to the next cell) reaches `from`.
  auto it =
      std::lower_bound(cells_.begin(), cells_.end(), from,
                       [](const PlacedCell& c, Seconds t) { return c.at < t; });
  // The cell before `from` may hold its states into the range, so the walk starts one earlier.
  if (it != cells_.begin()) --it;
  for (; it != cells_.end() && it->at <= to; ++it) {
    const bool last = std::next(it) == cells_.end();
    const Seconds next = last ? it->at : std::next(it)->at;
    // A stop mark ends the states at the cell's own moment: a stop at 100 with the next cell at
    // 160 gives states 100 to 100 and a gap 100 to 160.
    const Seconds held = it->stopMark ? it->at : next;
    if (held >= from) visit({it->at, held, Segment::kStates, it->states});
    if (held < next && next >= from) {
      visit({held, next, Segment::kGap, 0});
    }
  }
}

std::vector<Mark> DumpTimeline::Marks() const {
  std::vector<Mark> marks;
  for (const PlacedCell& c : cells_) {
    if (c.startMark) marks.push_back({c.at, MarkKind::kStart});
    if (c.stopMark) marks.push_back({c.at, MarkKind::kStop});
  }
  return marks;
}

}  // namespace timeline
