// Benchmark, the states over time: the model's memory per report, and the
// timeline view's full repaint with a week of one report a second.
#include <malloc.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench.h"
#include "timeline/run_timeline.h"
#include "widgets/timeline_view.h"

namespace bench {

namespace {

constexpr timeline::Seconds kWeek = 7 * 86400;

// A week of one report a second from 1 January 2026; `everyChange` makes
// each report flip an input (the worst case for the model), else an input
// changes every 30 reports.
std::unique_ptr<timeline::RunTimeline> Week(bool everyChange,
                                            double* bytesPerReport) {
  const timeline::Seconds start = timeline::SecondsOf(2026, 1, 1, 0, 0, 0);
  malloc_trim(0);
  const std::size_t heap0 = HeapBytes();
  auto model = std::make_unique<timeline::RunTimeline>();
  model->StartRun(start);
  std::uint32_t seed = 1;
  timeline::StateBits states = 0x00ff;
  for (timeline::Seconds s = 0; s < kWeek; ++s) {
    seed = seed * 1103515245u + 12345u;
    if (everyChange || s % 30 == 0) {
      states ^= static_cast<timeline::StateBits>(1u << ((seed >> 16) % 16));
    }
    model->AddReport(start + s, states);
  }
  *bytesPerReport =
      (static_cast<double>(HeapBytes()) - static_cast<double>(heap0)) /
      static_cast<double>(kWeek);
  return model;
}

}  // namespace

void RunTimeline(const Options&, Report& report) {
  report.Section(
      "5. Timeline: the states over time at a week of one report a second "
      "(" +
      Num(static_cast<double>(kWeek)) + " reports)");
  double worst = 0, typical = 0;
  std::unique_ptr<timeline::RunTimeline> model = Week(false, &typical);
  model.reset();
  model = Week(true, &worst);
  report.Row("model memory per report, every report a change",
             Num(worst, 2) + " B", "<= 16", worst <= 16);
  report.Row("model memory per report, a change every 30 reports",
             Num(typical, 2) + " B");

  const timeline::Seconds end = *model->Latest();
  TimelineView view(
      *model, [](int input) { return QStringLiteral("Relay %1").arg(input); },
      [end] { return end; });
  view.resize(960, 480);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) report.Note("view not exposed");

  // Full repaints: the whole week, then a day and an hour panned across it.
  struct Span {
    const char* name;
    double seconds;
  };
  double worstMs = 0;
  for (const Span span :
       {Span{"the whole week", static_cast<double>(kWeek)},
        Span{"one day, panned", 86400.0}, Span{"one hour, panned", 3600.0}}) {
    std::vector<double> ms;
    const double first = static_cast<double>(end - kWeek);
    for (int i = 0; i < 20; ++i) {
      const double from = span.seconds >= kWeek
                              ? first
                              : first + (kWeek - span.seconds) * i / 19.0;
      view.ShowSpan(from, from + span.seconds);
      const auto t = Clock::now();
      view.repaint();
      ms.push_back(Ms(Clock::now() - t));
    }
    const double longest = *std::max_element(ms.begin(), ms.end());
    worstMs = std::max(worstMs, longest);
    report.Row(std::string("full repaint, ") + span.name + ", median / longest",
               Num(Percentile(ms, 50), 2) + " / " + Num(longest, 2) + " ms");
  }
  report.Row("longest full repaint of the timeline view",
             Num(worstMs, 2) + " ms", "<= 16", worstMs <= 16);
}

}  // namespace bench
