/*
 * Records the states reported while the program runs and plays them back as segments or as column
 * summaries. Runs, samples and lost-line spans are lists in time order that only grow at the end,
 * which is what lets the readers find their place by halving. Each recording method passes its
 * moment through NotBeforeLatest, which keeps that order even when the clock goes back. Samples of
 * all runs share one list, a run holding the index range that is its own.
 */
#include "timeline/run_timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace timeline {

// Gives the moment to record and carries an open run and an open lost span on to it. Callers
// therefore call it before they close either, or the end would stay at the previous moment.
Seconds RunTimeline::NotBeforeLatest(Seconds at) {
  if (!started_) {
    started_ = true;
    base_ = latest_ = at;
  }
  // Offsets are 32-bit: a clock that leaps beyond 136 years from the first
  // moment stays at that bound.
  constexpr Seconds kMaxOffset = std::numeric_limits<std::uint32_t>::max();
  // With the latest moment at 100, a clock that says 90 gives 100 again.
  latest_ = std::clamp(at, latest_, std::max(latest_, base_ + kMaxOffset));
  if (RunOpen()) runs_.back().stop = latest_;
  if (LineLostNow()) lost_.back().to = latest_;
  return latest_;
}

void RunTimeline::StartRun(Seconds at) {
  at = NotBeforeLatest(at);
  // A new run also ends a lost span and a run still open; both were just carried to `at`, so no
  // gap appears between the two runs.
  if (LineLostNow()) lost_.back().open = false;
  if (RunOpen()) runs_.back().open = false;
  runs_.push_back({at, at, samples_.size(), samples_.size(), true});
}

void RunTimeline::AddReport(Seconds at, StateBits states) {
  if (!RunOpen()) StartRun(at);
  at = NotBeforeLatest(at);
  Run& run = runs_.back();
  // A report that changes nothing only carries the run on to its moment.
  if (run.end > run.first && samples_.back().states == states) return;
  // Blocks follow the shared sample list, not the runs: sample i is always in block i / kBlock,
  // and one block may hold samples of two runs.
  if (samples_.size() % kBlock == 0) blocks_.emplace_back();
  // `on` collects the bits that were set in some sample and `off` those that were clear in some; a
  // bit in both changed within the block.
  blocks_.back().on |= states;
  blocks_.back().off |= static_cast<StateBits>(~states);
  samples_.push_back({static_cast<std::uint32_t>(at - base_), states});
  run.end = samples_.size();
}

void RunTimeline::StopRun(Seconds at) {
  if (!RunOpen()) return;
  NotBeforeLatest(at);
  if (LineLostNow()) lost_.back().open = false;
  runs_.back().open = false;
}

void RunTimeline::LineLost(Seconds at) {
  // A second loss while the line is already lost keeps the first span and its start.
  if (!RunOpen() || LineLostNow()) return;
  at = NotBeforeLatest(at);
  lost_.push_back({at, at, true});
}

void RunTimeline::LineBack(Seconds at) {
  if (!LineLostNow()) return;
  NotBeforeLatest(at);
  lost_.back().open = false;
}

// Passes a stretch on with its lost parts cut out and shown as lost: 0 to 10 with the line lost
// from 3 to 5 gives 0 to 3, lost 3 to 5, then 5 to 10.
void RunTimeline::VisitCut(
    const Segment& s, Seconds now,
    const std::function<void(const Segment&)>& visit) const {
  // The first span that ends at or after the stretch's start.
  auto it = std::lower_bound(
      lost_.begin(), lost_.end(), s.from,
      [&](const Lost& l, Seconds t) { return EndOf(l, now) < t; });
  Seconds from = s.from;
  for (; it != lost_.end() && it->from <= s.to; ++it) {
    const Seconds lostEnd = EndOf(*it, now);
    if (s.from == s.to) {
      // A moment: lost when the span holds it (a report at the moment the
      // line came back is the line's again).
      if (it->from <= s.from && s.from < lostEnd) {
        return visit({s.from, s.to, Segment::kLost, 0});
      }
      continue;
    }
    const Seconds lostFrom = std::max(it->from, from);
    const Seconds lostTo = std::min(lostEnd, s.to);
    if (lostTo <= lostFrom) continue;  // they only touch
    if (lostFrom > from) visit({from, lostFrom, s.kind, s.states});
    visit({lostFrom, lostTo, Segment::kLost, 0});
    // What remains begins where this loss ended; when nothing remains, no empty piece is visited.
    from = lostTo;
    if (from >= s.to) return;
  }
  visit({from, s.to, s.kind, s.states});
}

std::optional<StateBits> RunTimeline::CurrentStates() const {
  // A run without a report has no states yet, and the last sample would belong to an earlier run.
  if (!RunOpen() || runs_.back().end == runs_.back().first) return {};
  return samples_.back().states;
}

std::optional<Seconds> RunTimeline::Latest() const {
  if (!started_) return {};
  return latest_;
}

Seconds RunTimeline::EndOf(const Run& run, Seconds now) const {
  // An open run reaches the present, but never ends before the latest recorded moment.
  return run.open ? std::max(now, latest_) : run.stop;
}

std::size_t RunTimeline::FirstSampleFrom(const Run& run, Seconds from,
                                         Seconds end) const {
  // Sample i holds until the next one (the last until the run's end); these
  // ends only grow, so the first one that reaches `from` is found by
  // halving.
  std::size_t lo = run.first, hi = run.end;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    // A sample that ends exactly at `from` still counts as reaching it.
    if (SampleEnd(run, mid, end) < from) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Marks the columns of `out` without visiting each sample where a whole block falls into one
// column. Cost then follows the columns and blocks more than the reports.
void RunTimeline::Summarise(double from, double secondsPerColumn, Seconds now,
                            std::vector<ColumnSummary>& out) const {
  if (runs_.empty()) return;
  now = std::max(now, latest_);
  ColumnMarker marker(from, secondsPerColumn, out);
  // Rounded outwards to whole seconds, so that a stretch touching the edge of the first or last
  // column is not missed.
  const auto first = static_cast<Seconds>(std::floor(from));
  const auto last = static_cast<Seconds>(
      std::ceil(from + secondsPerColumn * static_cast<double>(out.size())));
  auto run = std::lower_bound(
      runs_.begin(), runs_.end(), first,
      [&](const Run& r, Seconds t) { return EndOf(r, now) < t; });
  for (; run != runs_.end() && run->start <= last; ++run) {
    const Seconds end = EndOf(*run, now);
    const Seconds firstReport =
        run->end > run->first ? TimeOf(samples_[run->first]) : end;
    // Between the start of a run and its first report the states are unknown; without a report
    // that is the whole run.
    if (firstReport > run->start) {
      marker.Mark(Segment{run->start, firstReport, Segment::kUnknown, 0});
    }
    for (std::size_t i = FirstSampleFrom(*run, first, end); i < run->end;) {
      const Seconds s = TimeOf(samples_[i]);
      if (s > last) break;
      // Only a block that starts here and lies wholly within the run may be taken at once; at a
      // run's ends its bits could include a neighbour's samples, so those go one by one.
      if (i % kBlock == 0 && i + kBlock <= run->end) {
        const Seconds blockEnd = SampleEnd(*run, i + kBlock - 1, end);
        if (marker.OneColumn(s, blockEnd)) {
          const Block& b = blocks_[i / kBlock];
          marker.MarkStates(s, b.on, b.off);
          i += kBlock;
          continue;
        }
      }
      marker.Mark(
          {s, SampleEnd(*run, i, end), Segment::kStates, samples_[i].states});
      ++i;
    }
  }
  // A lost line shows over whatever the columns hold.
  auto lost = std::lower_bound(
      lost_.begin(), lost_.end(), first,
      [&](const Lost& l, Seconds t) { return EndOf(l, now) < t; });
  for (; lost != lost_.end() && lost->from <= last; ++lost) {
    marker.Mark({lost->from, EndOf(*lost, now), Segment::kLost, 0});
  }
}

std::optional<std::pair<Seconds, Seconds>> RunTimeline::Extent(
    Seconds now) const {
  if (runs_.empty()) return {};
  // After the last run the gap reaches the present.
  return std::pair{runs_.front().start, std::max(now, latest_)};
}

void RunTimeline::ForEachSegment(
    Seconds from, Seconds to, Seconds now,
    const std::function<void(const Segment&)>& visit) const {
  if (runs_.empty()) return;
  now = std::max(now, latest_);
  auto meets = [&](Seconds s, Seconds e) { return e >= from && s <= to; };
  // The first run that ends at or after `from`: runs follow each other.
  auto it = std::lower_bound(
      runs_.begin(), runs_.end(), from,
      [&](const Run& run, Seconds t) { return EndOf(run, now) < t; });
  // The range may begin in the gap before the run found. If no run reaches `from`, that gap goes
  // from the last run's stop to the present.
  if (it != runs_.begin()) {
    const Seconds gapFrom = std::prev(it)->stop;
    const Seconds gapTo = it != runs_.end() ? it->start : now;
    if (gapTo > gapFrom && meets(gapFrom, gapTo)) {
      visit({gapFrom, gapTo, Segment::kGap, 0});
    }
  }
  for (; it != runs_.end() && it->start <= to; ++it) {
    const Run& run = *it;
    const Seconds end = EndOf(run, now);
    const Seconds firstReport =
        run.end > run.first ? TimeOf(samples_[run.first]) : end;
    if (firstReport > run.start && meets(run.start, firstReport)) {
      // Only stretches inside a run are cut by lost spans; a span is closed with its run, so gaps
      // are visited whole.
      VisitCut({run.start, firstReport, Segment::kUnknown, 0}, now, visit);
    }
    const std::size_t lo = FirstSampleFrom(run, from, end);
    for (std::size_t i = lo; i < run.end; ++i) {
      const Seconds s = TimeOf(samples_[i]);
      // Samples are in time order, so none after this one can meet the range.
      if (s > to) break;
      VisitCut(
          {s, SampleEnd(run, i, end), Segment::kStates, samples_[i].states},
          now, visit);
    }
    // The gap after a run ends at the next run's start or, after the last one, at the present. For
    // an open run it has no length and is skipped.
    const Seconds gapTo = std::next(it) != runs_.end() ? std::next(it)->start
                                                       : (run.open ? end : now);
    if (!run.open && gapTo > end && meets(end, gapTo)) {
      visit({end, gapTo, Segment::kGap, 0});
    }
  }
}

}  // namespace timeline
