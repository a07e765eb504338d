// Benchmark, the reconnect: a run on a pseudo-terminal reached through a
// symbolic link; the line hangs up, and a while later the link names a new
// pseudo-terminal whose device sends a report every 50 ms (more than the
// read interval apart, so each is a chunk of its own). Measured: from the
// moment the new line exists to the first line of its report in the store.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "bench/bench.h"
#include "comm32/tcomm32.h"
#include "logview/log_view.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr int kReportEveryMs = 50;

// Runs the event loop until `done` or `timeoutMs`; true when done.
template <typename Done>
bool RunUntil(Done done, int timeoutMs) {
  const Clock::time_point end =
      Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// The stable name moves to another device at once, as udev moves it.
void PointLink(const fs::path& link, const std::string& target) {
  const fs::path next = link.string() + ".new";
  fs::remove(next);
  fs::create_symlink(target, next);
  fs::rename(next, link);
}

}  // namespace

void RunReconnect(const Options& o, Report& report) {
  report.Section(
      "6. Reconnect: the line hangs up and comes back under the "
      "same name, " +
      Num(o.reconnects) + " times,\n   0-1000 ms after the loss, " +
      "a report every " + Num(kReportEveryMs) + " ms on the new line");
  QTemporaryDir work;
  const fs::path link = fs::path(work.path().toStdString()) / "line";
  std::vector<std::string> errors;
  WindowOptions options;
  options.logDirectory = fs::path(work.path().toStdString()) / "logs";
  options.showError = [&](const QString& m) {
    errors.push_back(m.toStdString());
  };
  TForm1 form(options);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) report.Note("window not exposed");

  auto line = std::make_unique<PtyPair>();
  try {
    PointLink(link, line->SlavePath());
    form.Edit9->setText(QString::fromStdString(link.string()));
    form.Button1Click();
  } catch (const std::exception& e) {
    report.Note(std::string("the run could not start: ") + e.what());
    return;
  }

  // The first line of a report on the new line: input 1 flips each round (a
  // set bit is an open input, as the run's reset state has them all).
  bool awaiting = false;
  Clock::time_point stored;
  const std::string name = form.Station().RelayName(1) + "  ";
  QObject context;
  QObject::connect(
      form.Station().Comm(), &TComm32::OnReceiveData, &context,
      [&](TComm32*, const QByteArray&) {
        // Connected after the window's handler: the chunk's
        // lines are in the store now.
        const int n = form.Memo1->LineCount();
        if (awaiting && n > 0 &&
            form.Memo1->LineText(n - 1).toStdString().rfind(name, 0) == 0) {
          stored = Clock::now();
          awaiting = false;
        }
      });

  std::mt19937 random(11);
  std::uniform_int_distribution<int> pause(0, 1000);
  std::vector<double> delaysMs;
  int failures = 0;
  for (int round = 0; round < o.reconnects; ++round) {
    line->CloseMaster();
    if (!RunUntil([&] { return form.WaitingForLine(); }, 5000)) {
      report.Note("round " + Num(round) + ": the loss was not seen");
      ++failures;
      break;
    }
    Idle(pause(random));  // the line comes back at any moment of the retry

    line = std::make_unique<PtyPair>();
    const relaysim::Bytes reportBytes =
        relaysim::StatusReport('1', round % 2 == 0 ? 0xFFFE : 0xFFFF);
    PointLink(link, line->SlavePath());
    const Clock::time_point back = Clock::now();
    awaiting = true;
    std::atomic<bool> stop{false};
    std::thread device([&] {
      while (!stop) {
        line->Write(reportBytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(kReportEveryMs));
      }
    });
    const bool got = RunUntil([&] { return !awaiting; }, 10000);
    stop = true;
    device.join();
    if (!got) {
      report.Note("round " + Num(round) + ": no report after the line came " +
                  "back");
      ++failures;
      break;
    }
    delaysMs.push_back(Ms(stored - back));
  }
  form.Button2Click();

  if (delaysMs.empty()) {
    report.Note("no reconnect was measured");
    return;
  }
  const double worst = Percentile(delaysMs, 100);
  report.Row("reconnects measured", Num(delaysMs.size()));
  report.Row("line back to its report's first line stored: median",
             Num(Percentile(delaysMs, 50), 0) + " ms");
  report.Row("  same, longest", Num(worst, 0) + " ms", "<= 1500 ms",
             worst <= 1500);
  report.Row("rounds that never reconnected", Num(failures), "0",
             failures == 0);
  report.Row("messages shown", Num(errors.size()), "0", errors.empty());
  report.Note("the port is tried once a second while the line is away");
}

}  // namespace bench
