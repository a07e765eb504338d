// Benchmark, decoding: chunks through the window's receive handler into the
// log store.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/Unit1.h"
#include "bench/bench.h"
#include "logview/log_view.h"
#include "tests/support/dump.h"
#include "wire/contract.h"

namespace bench {

namespace {

// A memory dump of 2048 bytes: '3', 227 cells of 9 bytes (some marking a
// start or a stop of control, some empty) and 4 bytes of a cell cut short.
std::vector<std::uint8_t> MemoryDump() {
  // Of each 25 cells one marks a start and one a stop: cell 3 gets month 4 + 30 = 34, cell 9 gets
  // day 10 + 40 = 50. Cell 17 of each 50 is empty, and never one of those. The last two values
  // keep only their low byte, so cell 7 gives 259 - 256 = 3.
  return DumpFilling(wire::kMaxChunk, [](int cell) {
    std::uint8_t month = static_cast<std::uint8_t>(1 + cell % 12);
    std::uint8_t day = static_cast<std::uint8_t>(1 + cell % 28);
    if (cell % 25 == 3) month += 30;   // start of control
    if (cell % 25 == 9) day += 40;     // stop of control
    if (cell % 50 == 17) month = 255;  // empty cell
    return Bytes{10,
                 month,
                 day,
                 static_cast<std::uint8_t>(cell % 24),
                 static_cast<std::uint8_t>(cell % 60),
                 static_cast<std::uint8_t>((cell * 7) % 60),
                 static_cast<std::uint8_t>(cell * 37),
                 static_cast<std::uint8_t>(cell * 91)};
  });
}

}  // namespace

std::vector<std::uint8_t> BenchMemoryDump() { return MemoryDump(); }

void EmptyStores(TForm1& form, bool trace) {
  form.Station().Log().Clear();
  form.Memo1->ShowLines(&form.Station().Log());
  if (!trace) return;
  form.Station().Trace().Clear();
  form.Memo2->ShowLines(&form.Station().Trace());
}

// Times two loads on one shown window, status reports and then memory dumps. The stores are
// emptied before each, because the line rates are reckoned from Memo1's whole line count.
void RunDecoder(const Options& o, Report& report) {
  report.Section(
      "1. Decoding: chunks through TForm1::Comm321ReceiveData into Memo1's "
      "store,\n   the event loop run once after each chunk, real clock");
  TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) report.Note("window not exposed");
  LogView& memo = *form.Memo1;

  // Input-change reports that each flip one input: one line each.
  const std::uint8_t start[] = {'0', 0xFF, 0xFF};
  // The starting report sets all input bits. Change 0 then sends 0xFE, change 1 sends 0xFF again,
  // and so on, so that each report differs from the one before in a single bit. The time of a
  // report includes the events it leaves for the loop.
  auto runStatus = [&](int reports, std::vector<double>* chunkMs) {
    form.Comm321ReceiveData(start, sizeof start);
    for (int i = 0; i < reports; ++i) {
      const std::uint8_t change[] = {
          '1', static_cast<std::uint8_t>(i % 2 ? 0xFF : 0xFE), 0xFF};
      const auto t = Clock::now();
      form.Comm321ReceiveData(change, sizeof change);
      QCoreApplication::processEvents();
      if (chunkMs) chunkMs->push_back(Ms(Clock::now() - t));
    }
  };
  // Without a list of times the warm-up is not recorded, and its lines are cleared before the
  // measured run.
  runStatus(2000, nullptr);  // warm-up
  EmptyStores(form, false);
  Idle(30);

  std::vector<double> chunkMs;
  // Room is made beforehand, so that growing the list does not count in the total time.
  chunkMs.reserve(static_cast<std::size_t>(o.statusReports));
  auto begin = Clock::now();
  runStatus(o.statusReports, &chunkMs);
  double seconds = SecondsSince(begin);
  report.Row("status reports (input changes) per second",
             Num(o.statusReports / seconds) + " /s");
  report.Row("  their log lines per second",
             Num(memo.LineCount() / seconds) + " /s");
  report.Row("  longest handling of one report",
             Num(*std::max_element(chunkMs.begin(), chunkMs.end()), 3) + " ms");
  EmptyStores(form, false);
  Idle(30);

  const std::vector<std::uint8_t> dump = MemoryDump();
  // The list is used again, so the status reports' times must go before the longest dump is
  // sought.
  chunkMs.clear();
  begin = Clock::now();
  for (int i = 0; i < o.dumps; ++i) {
    const auto t = Clock::now();
    form.Comm321ReceiveData(dump.data(), dump.size());
    QCoreApplication::processEvents();
    chunkMs.push_back(Ms(Clock::now() - t));
  }
  seconds = SecondsSince(begin);
  // Whole dumps over the total time: 2,000 dumps of 2,048 bytes in 4 s give 1,024,000 B/s.
  report.Row("memory-dump bytes per second (2048-byte dumps)",
             Num(o.dumps * double(wire::kMaxChunk) / seconds) + " B/s");
  report.Row("  their log lines per second",
             Num(memo.LineCount() / seconds) + " /s");
  report.Row("  log lines of one dump", Num(memo.LineCount() / o.dumps));
  report.Row("  longest handling of one dump",
             Num(*std::max_element(chunkMs.begin(), chunkMs.end()), 3) + " ms");
}

}  // namespace bench
