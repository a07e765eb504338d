#include "timeline/run_timeline.h"

#include <algorithm>
#include <limits>

namespace timeline {

Seconds RunTimeline::Take(Seconds at) {
  if (!started_) {
    started_ = true;
    base_ = latest_ = at;
  }
  // Offsets are 32-bit: a clock that leaps beyond 136 years from the first
  // moment stays at that bound.
  constexpr Seconds kMaxOffset = std::numeric_limits<std::uint32_t>::max();
  latest_ = std::clamp(at, latest_, std::max(latest_, base_ + kMaxOffset));
  if (RunOpen()) runs_.back().stop = latest_;
  return latest_;
}

void RunTimeline::StartRun(Seconds at) {
  at = Take(at);
  if (RunOpen()) runs_.back().open = false;
  runs_.push_back({at, at, samples_.size(), samples_.size(), true});
}

void RunTimeline::AddReport(Seconds at, StateBits states) {
  if (!RunOpen()) StartRun(at);
  at = Take(at);
  Run& run = runs_.back();
  // A report that changes nothing only carries the run on to its moment.
  if (run.end > run.first && samples_.back().states == states) return;
  samples_.push_back({static_cast<std::uint32_t>(at - base_), states});
  run.end = samples_.size();
}

void RunTimeline::StopRun(Seconds at) {
  if (!RunOpen()) return;
  Take(at);
  runs_.back().open = false;
}

std::optional<StateBits> RunTimeline::CurrentStates() const {
  if (!RunOpen() || runs_.back().end == runs_.back().first) return {};
  return samples_.back().states;
}

std::optional<Seconds> RunTimeline::Latest() const {
  if (!started_) return {};
  return latest_;
}

Seconds RunTimeline::EndOf(const Run& run, Seconds now) const {
  return run.open ? std::max(now, latest_) : run.stop;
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
      visit({run.start, firstReport, Segment::kUnknown, 0});
    }
    // Sample i holds until the next one (the last until the run's end);
    // these ends only grow, so the first one that reaches `from` is found
    // by halving.
    auto endAt = [&](std::size_t i) {
      return i + 1 < run.end ? TimeOf(samples_[i + 1]) : end;
    };
    std::size_t lo = run.first, hi = run.end;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (endAt(mid) < from) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    for (std::size_t i = lo; i < run.end; ++i) {
      const Seconds s = TimeOf(samples_[i]);
      if (s > to) break;
      visit({s, endAt(i), Segment::kStates, samples_[i].states});
    }
    const Seconds gapTo = std::next(it) != runs_.end() ? std::next(it)->start
                                                       : (run.open ? end : now);
    if (!run.open && gapTo > end && meets(end, gapTo)) {
      visit({end, gapTo, Segment::kGap, 0});
    }
  }
}

}  // namespace timeline
