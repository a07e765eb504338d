/*
 * Turns the stretches a timeline model visits into what a picture needs: joined bands of one lane,
 * a lane's state at one moment, or summaries of pixel columns. SummariseColumns blanks the columns
 * and checks its arguments before it calls Summarise, whose default version here passes the
 * visited stretches to a ColumnMarker. StateOf then reduces a finished column to one lane's state.
 */
#include "timeline/states_over_time.h"

#include <algorithm>
#include <cmath>

namespace timeline {

StateBits PackStates(const std::array<int, kLaneCount>& states) {
  StateBits bits = 0;
  for (int i = 0; i < kLaneCount; ++i) {
    // Any value other than 1 leaves the bit clear. Inputs 1 and 3 at 1 give binary 101, that is 5.
    if (states[i] == 1) bits = static_cast<StateBits>(bits | (1u << i));
  }
  return bits;
}

namespace {

LaneState LaneOf(const Segment& s, int lane) {
  switch (s.kind) {
    case Segment::kGap:
      return LaneState::kGap;
    case Segment::kUnknown:
      return LaneState::kUnknown;
    case Segment::kLost:
      return LaneState::kLost;
    case Segment::kStates:
      break;
  }
  return (s.states >> lane) & 1 ? LaneState::kOn : LaneState::kOff;
}

}  // namespace

std::vector<Band> Bands(const StatesOverTime& states, int lane, Seconds now) {
  std::vector<Band> bands;
  const auto extent = states.Extent(now);
  if (!extent) return bands;
  states.ForEachSegment(extent->first, extent->second, now,
                        [&](const Segment& s) {
                          const LaneState state = LaneOf(s, lane);
                          // A report that changed another input splits the stretch while this lane
                          // stays as it was, so touching equal stretches are joined here.
                          if (!bands.empty() && bands.back().state == state &&
                              bands.back().to == s.from) {
                            bands.back().to = s.to;
                          } else {
                            bands.push_back({s.from, s.to, state});
                          }
                        });
  return bands;
}

LaneState StateAt(const StatesOverTime& states, int lane, Seconds moment,
                  Seconds now) {
  LaneState state = LaneState::kGap;
  states.ForEachSegment(moment, moment, now, [&](const Segment& s) {
    // The end is exclusive: with stretches 10 to 20 and 20 to 30, moment 20 takes the second.
    // Moment 30 stays a gap unless another stretch begins there.
    if (s.from <= moment && (moment < s.to || s.from == s.to)) {
      state = LaneOf(s, lane);
    }
  });
  return state;
}

LaneState StateOf(const ColumnSummary& column, int lane) {
  if (column.lost) return LaneState::kLost;
  const bool on = (column.on >> lane) & 1;
  const bool off = (column.off >> lane) & 1;
  if (on && off) return LaneState::kMixed;
  if (on) return LaneState::kOn;
  if (off) return LaneState::kOff;
  // Unknown shows only if no state was met in the column.
  if ((column.unknown >> lane) & 1) return LaneState::kUnknown;
  return LaneState::kGap;
}

double ColumnMarker::FirstColumn(Seconds from) const {
  return std::floor((static_cast<double>(from) - from_) / step_);
}

double ColumnMarker::LastColumn(Seconds from, Seconds to) const {
  // A stretch ending on a column's edge leaves the next column alone: with from_ 0 and step_ 10,
  // an end at 20 gives column 1, an end at 21 column 2.
  return to > from ? std::ceil((static_cast<double>(to) - from_) / step_) - 1
                   : FirstColumn(from);
}

bool ColumnMarker::OneColumn(Seconds from, Seconds to) const {
  return FirstColumn(from) == LastColumn(from, to);
}

void ColumnMarker::Mark(const Segment& s) {
  if (s.kind == Segment::kGap) return;
  // Clamped before the conversion: a stretch far outside the view would not
  // fit an int.
  const double count = static_cast<double>(out_.size());
  // A stretch wholly left of the view gets end -1, one wholly right gets begin equal to count;
  // either way the loop does not run.
  const int begin =
      static_cast<int>(std::clamp(FirstColumn(s.from), 0.0, count));
  const int end =
      static_cast<int>(std::clamp(LastColumn(s.from, s.to), -1.0, count - 1));
  for (int c = begin; c <= end; ++c) {
    ColumnSummary& column = out_[static_cast<std::size_t>(c)];
    if (s.kind == Segment::kUnknown) {
      column.unknown = kAllLanes;
    } else if (s.kind == Segment::kLost) {
      column.lost = true;
    } else {
      column.on |= s.states;
      // Bits only accumulate, so a lane that takes both states within the column ends up set in
      // both masks, which StateOf reads as mixed.
      column.off |= static_cast<StateBits>(~s.states);
    }
  }
}

void ColumnMarker::MarkStates(Seconds at, StateBits on, StateBits off) {
  const double c = FirstColumn(at);
  if (c < 0 || c >= static_cast<double>(out_.size())) return;
  ColumnSummary& column = out_[static_cast<std::size_t>(c)];
  column.on |= on;
  column.off |= off;
}

void StatesOverTime::Summarise(double from, double secondsPerColumn,
                               Seconds now,
                               std::vector<ColumnSummary>& out) const {
  const double to = from + secondsPerColumn * static_cast<double>(out.size());
  ColumnMarker marker(from, secondsPerColumn, out);
  // Rounded outwards to whole seconds, so that a fractional edge loses no stretch; Mark clamps
  // away what lies beyond the columns.
  ForEachSegment(static_cast<Seconds>(std::floor(from)),
                 static_cast<Seconds>(std::ceil(to)), now,
                 [&](const Segment& s) { marker.Mark(s); });
}

void SummariseColumns(const StatesOverTime& states, double from,
                      double secondsPerColumn, int count, Seconds now,
                      std::vector<ColumnSummary>& out) {
  out.assign(static_cast<std::size_t>(std::max(count, 0)), ColumnSummary{});
  // Written as a negation so that NaN is refused too. The columns are already blank by then and
  // read as gaps.
  if (count <= 0 || !(secondsPerColumn > 0)) return;
  states.Summarise(from, secondsPerColumn, now, out);
}

}  // namespace timeline
