// The inputs' states over the monitoring runs of this process: when each run
// started and stopped, and the states of every status report with its
// moment. Compact: one 8-byte entry per report that changed a state.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "timeline/states_over_time.h"

namespace timeline {

class RunTimeline : public StatesOverTime {
 public:
  // Start COM. A run still going ends at that moment.
  void StartRun(Seconds at);
  // A start, change or stop report of the device. Outside a run it opens
  // one: the line is clearly delivering.
  void AddReport(Seconds at, StateBits states);
  // Stop COM (or the end of the run for any other reason). A lost line
  // ends with the run.
  void StopRun(Seconds at);
  // The run's line was lost, and came back: no state is known in between,
  // and the states of the last report hold again after it.
  void LineLost(Seconds at);
  void LineBack(Seconds at);
  bool LineLostNow() const { return !lost_.empty() && lost_.back().open; }

  bool RunOpen() const { return !runs_.empty() && runs_.back().open; }
  // The states of the last report of the run going; none before its first
  // report and outside a run.
  std::optional<StateBits> CurrentStates() const;
  // The latest moment taken; moments are never earlier than this one.
  std::optional<Seconds> Latest() const;
  std::size_t StoredReports() const { return samples_.size(); }

  std::optional<std::pair<Seconds, Seconds>> Extent(Seconds now) const override;
  void ForEachSegment(
      Seconds from, Seconds to, Seconds now,
      const std::function<void(const Segment&)>& visit) const override;
  // Takes a block of reports at once where it lies within one column: a
  // week in view costs thousands of steps, not a step per report.
  void Summarise(double from, double secondsPerColumn, Seconds now,
                 std::vector<ColumnSummary>& out) const override;

 private:
  // A report that changed a state: seconds since base_, and the states.
  struct Sample {
    std::uint32_t offset;
    StateBits states;
  };
  struct Lost {
    Seconds from;
    Seconds to;  // while open: the latest moment taken
    bool open;
  };
  struct Run {
    Seconds start;
    Seconds stop;       // for a run still going: the latest moment taken
    std::size_t first;  // its samples are samples_[first, end)
    std::size_t end;
    bool open;
  };

  // A clock that steps back does not take the picture back: such a moment
  // counts as the latest one already taken.
  Seconds NotBeforeLatest(Seconds at);
  Seconds TimeOf(const Sample& s) const { return base_ + s.offset; }
  Seconds EndOf(const Run& run, Seconds now) const;
  Seconds EndOf(const Lost& lost, Seconds now) const {
    return lost.open ? std::max(now, latest_) : lost.to;
  }
  // Visits `s` with the lost spans within it cut out and visited as such.
  void VisitCut(const Segment& s, Seconds now,
                const std::function<void(const Segment&)>& visit) const;
  // The first sample of `run` whose stretch reaches `from`.
  std::size_t FirstSampleFrom(const Run& run, Seconds from, Seconds end) const;
  Seconds SampleEnd(const Run& run, std::size_t i, Seconds end) const {
    return i + 1 < run.end ? TimeOf(samples_[i + 1]) : end;
  }

  // The states of each block of kBlock samples in a row, gathered.
  static constexpr std::size_t kBlock = 64;
  struct Block {
    StateBits on = 0, off = 0;
  };

  std::deque<Sample> samples_;  // no doubling slack, unlike a vector
  std::vector<Run> runs_;
  std::vector<Lost> lost_;  // in time order, within runs
  std::vector<Block> blocks_;
  Seconds base_ = 0;
  Seconds latest_ = 0;
  bool started_ = false;
};

}  // namespace timeline
