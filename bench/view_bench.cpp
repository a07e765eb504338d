// Benchmark, appending to the log view Memo1 and the trace view Memo2, against
// a QPlainTextEdit fed one appendPlainText per line and, as a careful Qt
// programmer would write it, one per chunk; all shown offscreen with the
// event loop run after every chunk.
#include <malloc.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/Unit1.h"
#include "bench/bench.h"
#include "logview/log_view.h"
#include "station/log_journal.h"

namespace bench {

namespace {

struct FeedResult {
  int lines = 0;
  double seconds = 0;
  std::vector<double> chunkMs;  // appending one chunk and running the loop
  std::size_t rss0 = 0, rss1 = 0, heap0 = 0, heap1 = 0;

  double LinesPerSecond() const { return lines / seconds; }
  double RssPerLine() const {
    return (static_cast<double>(rss1) - static_cast<double>(rss0)) / lines;
  }
  double HeapPerLine() const {
    return (static_cast<double>(heap1) - static_cast<double>(heap0)) / lines;
  }
  // Mean time of one chunk over the first and the last tenth of the run.
  double StartChunkMs() const { return Mean(chunkMs, 0, chunkMs.size() / 10); }
  double EndChunkMs() const {
    return Mean(chunkMs, chunkMs.size() - chunkMs.size() / 10, chunkMs.size());
  }
  double LongestChunkMs() const {
    return chunkMs.empty() ? 0
                           : *std::max_element(chunkMs.begin(), chunkMs.end());
  }
};

// Feeds `lines` lines in chunks of `batch`: append(text) per line, then
// chunkDone(), then one pass of the event loop, which paints what is due.
template <typename Append, typename ChunkDone>
FeedResult Feed(int lines, int batch, Append append, ChunkDone chunkDone) {
  FeedResult r;
  r.lines = lines;
  r.chunkMs.reserve(static_cast<std::size_t>(lines / batch + 1));
  LineMaker maker;
  malloc_trim(0);
  r.rss0 = ResidentBytes();
  r.heap0 = HeapBytes();
  const auto begin = Clock::now();
  for (long n = 0; n < lines;) {
    const auto t = Clock::now();
    const long end = std::min<long>(lines, n + batch);
    for (; n < end; ++n) {
      const std::size_t size = maker.Make(n);
      append(std::string_view(maker.text, size));
    }
    chunkDone();
    QCoreApplication::processEvents();
    r.chunkMs.push_back(Ms(Clock::now() - t));
  }
  r.seconds = SecondsSince(begin);
  Idle(50);  // the last refresh
  r.rss1 = ResidentBytes();
  r.heap1 = HeapBytes();
  return r;
}

void ReportFeed(Report& report, const char* name, const FeedResult& r,
                bool targets) {
  report.Row(std::string(name) + ": lines appended per second",
             Num(r.LinesPerSecond()) + " /s");
  report.Row("  memory per line, resident (statm)",
             Num(r.RssPerLine(), 1) + " B", targets ? "<= 120 B" : "",
             targets ? std::optional(r.RssPerLine() <= 120) : std::nullopt);
  report.Row("  memory per line, heap (mallinfo2)",
             Num(r.HeapPerLine(), 1) + " B");
  const double ratio = r.EndChunkMs() / r.StartChunkMs();
  report.Row("  one chunk, first tenth of the lines (mean)",
             Num(r.StartChunkMs() * 1000, 2) + " us");
  report.Row("  one chunk, last tenth of the lines (mean)",
             Num(r.EndChunkMs() * 1000, 2) + " us");
  report.Row("  last tenth / first tenth", Num(ratio, 2),
             targets ? "<= 1.25" : "",
             targets ? std::optional(ratio <= 1.25) : std::nullopt);
  report.Row("  longest UI-thread stall (one chunk and its loop pass)",
             Num(r.LongestChunkMs(), 3) + " ms", targets ? "<= 16 ms" : "",
             targets ? std::optional(r.LongestChunkMs() <= 16) : std::nullopt);
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

void RunView(const Options& o, Report& report) {
  report.Section("2. Log view: " + Num(o.lines) +
                 " lines of 45 characters in chunks of " + Num(o.batch) +
                 ", shown offscreen,\n   the event loop run after each chunk");
  FeedResult memo1;
  {
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) report.Note("window not exposed");
    LogView& memo = *form.Memo1;
    memo.ShowLines(nullptr);  // the view alone, on a store of its own
    auto append = [&](std::string_view line) { memo.AppendLine(line); };
    auto chunkDone = [&] { memo.LinesAppended(); };
    Feed(5000, o.batch, append, chunkDone);  // warm-up: fonts, first paints
    memo.Clear();
    Idle(50);

    memo1 = Feed(o.lines, o.batch, append, chunkDone);
    ReportFeed(report, "Memo1", memo1, true);
    report.Row(
        "  the store's own bytes per line (LogLines)",
        Num(static_cast<double>(memo.Lines().BytesReserved()) / o.lines, 1) +
            " B");
    const bool atEnd = memo.verticalScrollBar()->value() ==
                       memo.verticalScrollBar()->maximum();
    report.Row("  view at the end after the last chunk", atEnd ? "yes" : "no",
               "yes", atEnd);

    // A memory dump at the end of the full store, decoded and painted: each
    // comes after a pause, as dumps do, so its refresh is not deferred.
    PaintCounter counter;
    memo.viewport()->installEventFilter(&counter);
    const std::vector<std::uint8_t> dump = BenchMemoryDump();
    std::vector<double> handledMs, shownMs;
    int shown = 0;
    const int dumps = 200;
    for (int i = 0; i < dumps; ++i) {
      Idle(20);
      const int before = counter.paints;
      const auto t = Clock::now();
      form.Comm321ReceiveData(dump.data(), dump.size());
      handledMs.push_back(Ms(Clock::now() - t));
      QCoreApplication::processEvents();
      shownMs.push_back(Ms(Clock::now() - t));
      if (counter.paints > before) ++shown;
    }
    memo.viewport()->removeEventFilter(&counter);
    const double median = Percentile(shownMs, 50);
    report.Row("2048-byte dump decoded and shown, median of " + Num(dumps),
               Num(median, 3) + " ms", "<= 2 ms", median <= 2);
    report.Row("  99th percentile", Num(Percentile(shownMs, 99), 3) + " ms");
    report.Row(
        "  longest",
        Num(*std::max_element(shownMs.begin(), shownMs.end()), 3) + " ms");
    report.Row("  of the median: decoding, storing, refreshing the view",
               Num(Percentile(handledMs, 50), 3) + " ms");
    report.Row("  dumps painted within their handling",
               Num(shown) + " of " + Num(dumps), "all", shown == dumps);
  }

  // Memo1 as the program feeds it: each line into the journal too, written
  // before the view shows it, a sync at most once a second; against the
  // same feed without, on a fresh window each, in turn, the faster of two
  // runs of each (the machine's other work shows less).
  {
    QTemporaryDir state;
    FeedResult plain, journalled;
    double journalStallMs = 0;  // the longest of both runs
    for (const bool journal : {false, true, false, true}) {
      TForm1 form;
      form.show();
      if (!QTest::qWaitForWindowExposed(&form)) {
        report.Note("window not exposed");
      }
      LogView& memo = *form.Memo1;
      memo.ShowLines(nullptr);  // the view alone, on a store of its own
      LogJournal log(
          state.path().toStdString(), [] { return i18n::lgLatvian; },
          [](const std::string& m) {
            ShowCriticalBox(QString::fromStdString(m));
          });
      auto append = [&](std::string_view line) {
        memo.AppendLine(line);
        if (journal) log.Add(line);
      };
      // As the station does: the journal writes a chunk's lines before the
      // view is told of them.
      auto chunkDone = [&] {
        if (journal) log.WriteAdded();
        memo.LinesAppended();
      };
      Feed(5000, o.batch, append, chunkDone);
      memo.Clear();
      log.Saved();
      Idle(50);
      FeedResult run = Feed(o.lines, o.batch, append, chunkDone);
      if (journal) {
        journalStallMs = std::max(journalStallMs, run.LongestChunkMs());
      }
      FeedResult& best = journal ? journalled : plain;
      if (best.lines == 0 || run.LinesPerSecond() > best.LinesPerSecond()) {
        best = std::move(run);
      }
    }
    const double ratio = journalled.LinesPerSecond() / plain.LinesPerSecond();
    report.Row("Memo1 with the journal: lines appended per second",
               Num(journalled.LinesPerSecond()) + " /s");
    report.Row("  without the journal, the same feed",
               Num(plain.LinesPerSecond()) + " /s");
    report.Row("  with / without", Num(ratio, 3), ">= 0.90", ratio >= 0.90);
    report.Row("  longest UI-thread stall with the journal",
               Num(journalStallMs, 3) + " ms", "<= 16 ms",
               journalStallMs <= 16);
  }

  // The trace view on the same store and view, unwrapped, at its size.
  FeedResult memo2;
  {
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) report.Note("window not exposed");
    form.Button4Click();
    LogView& memo = *form.Memo2;
    memo.ShowLines(nullptr);  // the view alone, on a store of its own
    auto append = [&](std::string_view line) { memo.AppendLine(line); };
    auto chunkDone = [&] { memo.LinesAppended(); };
    Feed(5000, o.batch, append, chunkDone);
    memo.Clear();
    Idle(50);
    memo2 = Feed(o.lines, o.batch, append, chunkDone);
    ReportFeed(report, "Memo2 (trace, unwrapped)", memo2, true);
  }

  if (o.baselineLines <= 0) {
    report.Note("QPlainTextEdit baselines skipped (--baseline-lines 0)");
    return;
  }
  // The same window size and font; `wrap` as Memo1 does, else as the trace.
  auto baseline = [&](bool wrap, bool perChunk) {
    QWidget window;
    window.resize(801, 655);
    window.setFont(TForm1().font());
    auto* edit = new QPlainTextEdit(&window);
    if (wrap) {
      edit->setGeometry(16, 104, 409, 505);
    } else {
      edit->setGeometry(624, 368, 129, 217);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    edit->setReadOnly(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
      report.Note("window not exposed");
    }
    QStringList chunk;
    auto append = [&](std::string_view line) {
      QString text =
          QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
      if (perChunk) {
        chunk.append(std::move(text));
      } else {
        edit->appendPlainText(text);
      }
    };
    auto chunkDone = [&] {
      if (!perChunk || chunk.isEmpty()) return;
      edit->appendPlainText(chunk.join(QLatin1Char('\n')));
      chunk.clear();
    };
    Feed(2000, o.batch, append, chunkDone);
    edit->clear();
    Idle(50);
    return Feed(o.baselineLines, o.batch, append, chunkDone);
  };

  const FeedResult perLine = baseline(true, false);
  ReportFeed(report,
             ("QPlainTextEdit, one insert per line, " + Num(o.baselineLines) +
              " lines")
                 .c_str(),
             perLine, false);
  const FeedResult perChunk = baseline(true, true);
  ReportFeed(report,
             ("QPlainTextEdit, one insert per chunk, " + Num(o.baselineLines) +
              " lines")
                 .c_str(),
             perChunk, false);
  const double ratio = memo1.LinesPerSecond() / perLine.LinesPerSecond();
  report.Row("Memo1 / QPlainTextEdit per line, lines per second",
             Num(ratio, 1) + "x", ">= 50x", ratio >= 50);
  report.Row("Memo1 / QPlainTextEdit per chunk, lines per second",
             Num(memo1.LinesPerSecond() / perChunk.LinesPerSecond(), 1) + "x");
  report.Row(
      "QPlainTextEdit per chunk / per line, lines per second",
      Num(perChunk.LinesPerSecond() / perLine.LinesPerSecond(), 1) + "x");
  report.Row("QPlainTextEdit per line / Memo1, memory per line (resident)",
             Num(perLine.RssPerLine() / memo1.RssPerLine(), 1) + "x");

  // What the trace view was: unwrapped, one insert per chunk.
  const FeedResult trace = baseline(false, true);
  ReportFeed(report,
             ("QPlainTextEdit unwrapped (the old trace view), one insert per "
              "chunk, " +
              Num(o.baselineLines) + " lines")
                 .c_str(),
             trace, false);
  const double traceRatio = memo2.LinesPerSecond() / trace.LinesPerSecond();
  report.Row("Memo2 / the old trace view, lines per second",
             Num(traceRatio, 1) + "x", ">= 50x", traceRatio >= 50);
  report.Row("the old trace view / Memo2, memory per line (resident)",
             Num(trace.RssPerLine() / memo2.RssPerLine(), 1) + "x");
}

}  // namespace bench
