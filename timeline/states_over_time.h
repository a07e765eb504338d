// What a picture of the inputs over time reads: stretches of time in which
// every input keeps one state, and the summary of one pixel column.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "i18n/texts.h"
#include "timeline/civil_time.h"

namespace timeline {

inline constexpr int kLaneCount = i18n::kInputCount;

// Bit i set: input i + 1 in state 1.
using StateBits = std::uint16_t;
inline constexpr StateBits kAllLanes = 0xffff;

// The 16 states of a report or a cell (each 1 or 0, input 1 first).
StateBits PackStates(const std::array<int, kLaneCount>& states);

// What one lane shows: no run going, a run but no report yet, state 0,
// state 1, both within one pixel column, or a run whose line was lost (no
// state is known then).
enum class LaneState : std::uint8_t {
  kGap,
  kUnknown,
  kOff,
  kOn,
  kMixed,
  kLost
};

// A stretch [from, to] in which nothing changed. A stretch with from == to
// held for less than a second: the next report came within the same second.
struct Segment {
  enum Kind : std::uint8_t { kGap, kUnknown, kStates, kLost };
  Seconds from;
  Seconds to;
  Kind kind;
  StateBits states;  // for kStates
};

enum class MarkKind : std::uint8_t { kStart, kStop };
struct Mark {
  Seconds at;
  MarkKind kind;
};

// Which states each lane takes within one pixel column; a lost line
// anywhere in the column shows over them, so that no outage is too short
// to be seen.
struct ColumnSummary {
  StateBits on = 0, off = 0, unknown = 0;
  bool lost = false;
};

// Marks the columns that stretches meet: column k covers [from + k * step,
// from + (k + 1) * step); a stretch of no length marks the column it is in.
class ColumnMarker {
 public:
  ColumnMarker(double from, double step, std::vector<ColumnSummary>& out)
      : from_(from), step_(step), out_(out) {}
  void Mark(const Segment& s);
  // Whether [from, to] lies within one column.
  bool OneColumn(Seconds from, Seconds to) const;
  // States already gathered (bits in state 1, bits in state 0) of stretches
  // within the column of `at`.
  void MarkStates(Seconds at, StateBits on, StateBits off);

 private:
  double FirstColumn(Seconds from) const;
  double LastColumn(Seconds from, Seconds to) const;

  double from_;
  double step_;
  std::vector<ColumnSummary>& out_;
};

class StatesOverTime {
 public:
  virtual ~StatesOverTime() = default;
  // The first and last moment the picture holds; none while it is empty.
  // `now` ends a run that is still going.
  virtual std::optional<std::pair<Seconds, Seconds>> Extent(
      Seconds now) const = 0;
  // Visits in time order every stretch that meets [from, to].
  virtual void ForEachSegment(
      Seconds from, Seconds to, Seconds now,
      const std::function<void(const Segment&)>& visit) const = 0;
  // Start and stop marks on the time axis, in time order.
  virtual std::vector<Mark> Marks() const { return {}; }
  // Fills one summary per column (see SummariseColumns); a model may know a
  // quicker way than visiting every stretch.
  virtual void Summarise(double from, double secondsPerColumn, Seconds now,
                         std::vector<ColumnSummary>& out) const;
};

// One lane's picture as bands: consecutive stretches of one state joined.
struct Band {
  Seconds from;
  Seconds to;
  LaneState state;
  bool operator==(const Band&) const = default;
};
std::vector<Band> Bands(const StatesOverTime& states, int lane, Seconds now);

// The state of `lane` at `moment` (the later stretch where two meet).
LaneState StateAt(const StatesOverTime& states, int lane, Seconds moment,
                  Seconds now);

LaneState StateOf(const ColumnSummary& column, int lane);

// Column k covers [from + k * secondsPerColumn, from + (k + 1) *
// secondsPerColumn). The cost grows with the stretches in view and the
// columns, never with the reports outside the view.
void SummariseColumns(const StatesOverTime& states, double from,
                      double secondsPerColumn, int count, Seconds now,
                      std::vector<ColumnSummary>& out);

}  // namespace timeline
