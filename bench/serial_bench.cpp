// Benchmark, the serial path. The window's serial component reads one end of a
// pseudo-terminal; a thread of the benchmark writes the simulator's device
// reports into the other end and notes when each report's last byte went.
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "app/Unit1.h"
#include "bench/bench.h"
#include "comm32/tcomm32.h"
#include "logview/log_view.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"
#include "wire/contract.h"

namespace bench {

namespace {

constexpr double kReadIntervalMs = wire::kReadIntervalMs;

// FNV-1a over a stream of bytes: the same value at both ends means the same
// bytes in the same order.
struct StreamHash {
  std::uint64_t value = 14695981039346656037ull;
  std::uint64_t bytes = 0;
  void Add(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      value = (value ^ data[i]) * 1099511628211ull;
    }
    bytes += size;
  }
};

// A memory dump as large as a chunk: 227 cells in 2044 bytes.
relaysim::Bytes FullDump() {
  std::vector<relaysim::MemoryCell> cells;
  for (int i = 0; i < 227; ++i) {
    relaysim::MemoryCell c;
    c.month = 1 + i % 12;
    c.day = 1 + i % 28;
    c.hour = i % 24;
    c.minute = i % 60;
    c.second = (i * 7) % 60;
    c.bits = static_cast<std::uint16_t>(i * 2654435761u);
    c.startMark = i % 40 == 0;
    c.stopMark = i % 40 == 20;
    c.empty = i % 50 == 49;
    cells.push_back(c);
  }
  return relaysim::MemoryDumpReport(cells);
}

struct Received {
  std::vector<std::uint64_t> chunkEnds;  // stream offset after each chunk
  std::vector<Clock::time_point> chunkTimes;
  StreamHash hash;
};

struct SentReport {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  Clock::time_point lastByte;
};

// Runs the event loop while `busy`, then until `done` or `quietMs` pass
// without a chunk.
template <typename Done>
void RunLoop(const std::atomic<bool>& busy, Done done, const Received& r,
             int quietMs) {
  while (busy) Idle(20);
  auto lastChunks = r.chunkEnds.size();
  auto lastProgress = Clock::now();
  while (!done() && Ms(Clock::now() - lastProgress) < quietMs) {
    Idle(5);
    if (r.chunkEnds.size() != lastChunks) {
      lastChunks = r.chunkEnds.size();
      lastProgress = Clock::now();
    }
  }
}

// One report, then a pause of 30 to 50 ms, again and again; now and then a
// memory dump as large as a chunk. `received` is filled by the window's
// chunks; `label` starts the figures' names.
void SpacedReports(PtyPair& pty, Received& received,
                   std::chrono::duration<double> seconds, Report& report,
                   const std::string& label) {
  std::atomic<bool> busy = true, stop = false;
  std::vector<SentReport> sent;
  std::thread sender([&] {
    relaysim::DeviceScript script(2);
    const relaysim::Bytes fullDump = FullDump();
    std::mt19937 random(3);
    std::uniform_int_distribution<int> gapMs(30, 50);
    std::uint64_t offset = 0;
    const auto until = Clock::now() + seconds;
    for (int k = 0; Clock::now() < until; ++k) {
      const relaysim::Bytes bytes =
          k % 10 == 9 ? fullDump : script.Next().report;
      const std::size_t n = pty.WriteUntil(bytes.data(), bytes.size(), stop);
      sent.push_back({offset, offset + n, Clock::now()});
      offset += n;
      if (n < bytes.size()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
    }
    busy = false;
  });
  while (busy) Idle(20);
  sender.join();
  const std::uint64_t sentBytes = sent.empty() ? 0 : sent.back().end;
  RunLoop(
      busy, [&] { return received.hash.bytes >= sentBytes; }, received, 1000);

  // A report came as one chunk when a chunk starts where it starts and
  // ends where it ends. Its delay runs from its last byte to the handling
  // of the chunk that holds that byte.
  int whole = 0;
  std::vector<double> delayMs;
  std::size_t j = 0;
  for (const SentReport& r : sent) {
    while (j < received.chunkEnds.size() && received.chunkEnds[j] < r.end) {
      ++j;
    }
    if (j == received.chunkEnds.size()) break;
    const std::uint64_t chunkStart = j == 0 ? 0 : received.chunkEnds[j - 1];
    if (chunkStart == r.start && received.chunkEnds[j] == r.end) ++whole;
    delayMs.push_back(Ms(received.chunkTimes[j] - r.lastByte) -
                      kReadIntervalMs);
  }
  const double p99 = Percentile(delayMs, 99);
  report.Row(label + "30-50 ms apart: reports sent", Num(sent.size()));
  report.Row(label + "30-50 ms apart: bytes sent / received",
             Num(sentBytes) + " / " + Num(received.hash.bytes), "equal",
             sentBytes == received.hash.bytes);
  report.Row(label + "30-50 ms apart: reports that came as exactly one chunk",
             Num(whole) + " of " + Num(sent.size()), "all",
             whole == static_cast<int>(sent.size()));
  report.Row("  delay, last byte to its lines stored, minus 25 ms: median",
             Num(Percentile(delayMs, 50), 2) + " ms");
  report.Row("  same, 99th percentile", Num(p99, 2) + " ms", "<= 5 ms",
             !delayMs.empty() && p99 <= 5);
  report.Row(
      "  same, longest",
      Num(delayMs.empty() ? 0
                          : *std::max_element(delayMs.begin(), delayMs.end()),
          2) +
          " ms");
}

}  // namespace

void RunSerial(const Options& o, Report& report) {
  report.Section("4. Serial path: the window's TComm32 on a pseudo-terminal, " +
                 Num(o.serialSeconds, 0) +
                 " s per mode,\n   the simulator's device reports written "
                 "into its other end");
  QTemporaryDir logs;
  WindowOptions options;
  options.logDirectory = logs.path().toStdString();
  TForm1 form(options);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) report.Note("window not exposed");

  std::unique_ptr<PtyPair> pty;
  try {
    pty = std::make_unique<PtyPair>(PtyPair::Master::kNonBlocking);
    form.Edit9->setText(QString::fromStdString(pty->SlavePath()));
    form.Button1Click();  // Start COM on "COM" + the pseudo-terminal's path
  } catch (const std::exception& e) {
    report.Note(std::string("the serial part could not start: ") + e.what());
    return;
  }

  Received received;
  QObject context;
  QObject::connect(form.Station().Comm(), &TComm32::OnReceiveData, &context,
                   [&](TComm32*, const QByteArray& chunk) {
                     // Connected after the window's handler: the chunk's
                     // lines are in the store now.
                     received.chunkTimes.push_back(Clock::now());
                     received.hash.Add(
                         reinterpret_cast<const std::uint8_t*>(chunk.data()),
                         static_cast<std::size_t>(chunk.size()));
                     received.chunkEnds.push_back(received.hash.bytes);
                   });
  const auto seconds = std::chrono::duration<double>(o.serialSeconds);

  // Mode 1: the device's reports back to back, as fast as the line takes
  // them.
  {
    std::atomic<bool> busy = true, stop = false;
    StreamHash sent;
    const int linesBefore = form.Memo1->LineCount();
    const auto begin = Clock::now();
    std::thread sender([&] {
      relaysim::DeviceScript script(1);
      const auto until = Clock::now() + seconds;
      while (Clock::now() < until) {
        const relaysim::Bytes bytes = script.Next().report;
        const std::size_t n = pty->WriteUntil(bytes.data(), bytes.size(), stop);
        sent.Add(bytes.data(), n);
        if (n < bytes.size()) break;
      }
      busy = false;
    });
    while (busy) Idle(20);
    sender.join();
    const double sendSeconds = SecondsSince(begin);
    RunLoop(
        busy, [&] { return received.hash.bytes >= sent.bytes; }, received,
        5000);
    const double drainSeconds = SecondsSince(begin) - sendSeconds;
    const bool same =
        received.hash.bytes == sent.bytes && received.hash.value == sent.value;
    report.Row("back to back: bytes sent", Num(sent.bytes));
    report.Row("back to back: bytes received",
               Num(received.hash.bytes) + (same ? " (same bytes)" : ""),
               "all, in order", same);
    report.Row("  throughput",
               Num(sent.bytes / sendSeconds / 1e6, 2) + " MB/s");
    report.Row("  chunks", Num(received.chunkEnds.size()));
    report.Row("  log lines stored",
               Num(form.Memo1->LineCount() - linesBefore));
    report.Row("  last chunk handled after the last byte sent",
               Num(drainSeconds * 1000, 1) + " ms");
  }

  EmptyStores(form, false);
  Idle(200);
  received = Received{};

  // Mode 2: reports 30 to 50 ms apart.
  SpacedReports(*pty, received, seconds, report, "");

  EmptyStores(form, false);
  Idle(200);
  received = Received{};

  // Modes 3 and 4: back to back with the trace on, the device's reports and
  // then any bytes at all: the window must keep up with the reader, and its
  // event loop must never stall.
  auto burstWithTrace = [&](const std::string& label,
                            const std::function<relaysim::Bytes()>& next) {
    EmptyStores(form, true);
    Idle(200);
    received = Received{};
    form.Button4Click();
    std::atomic<bool> busy = true, stop = false;
    StreamHash sent;
    // A heartbeat on the UI thread: the longest gap between its beats,
    // less its own interval, is the longest time the window did not answer.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(1);
    Clock::time_point lastBeat = Clock::now();
    double longestStallMs = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
      const Clock::time_point now = Clock::now();
      longestStallMs = std::max(longestStallMs, Ms(now - lastBeat) - 1);
      lastBeat = now;
    });
    std::size_t mostQueued = 0;
    QObject::connect(
        form.Station().Comm(), &TComm32::OnReceiveData, &beat, [&] {
          mostQueued =
              std::max(mostQueued, form.Station().Comm()->QueuedChunkCount());
        });
    const std::size_t traceBefore =
        static_cast<std::size_t>(form.Memo2->LineCount());
    const auto begin = Clock::now();
    std::thread sender([&] {
      const auto until = Clock::now() + seconds;
      while (Clock::now() < until) {
        const relaysim::Bytes bytes = next();
        const std::size_t n = pty->WriteUntil(bytes.data(), bytes.size(), stop);
        sent.Add(bytes.data(), n);
        if (n < bytes.size()) break;
      }
      busy = false;
    });
    lastBeat = Clock::now();
    beat.start();
    while (busy) Idle(20);
    sender.join();
    const auto burstEnd = Clock::now();
    const double sendSeconds = SecondsSince(begin);
    RunLoop(
        busy,
        [&] {
          return received.hash.bytes >= sent.bytes &&
                 form.Station().Comm()->QueuedChunkCount() == 0;
        },
        received, 5000);
    const double emptyAfterMs = Ms(Clock::now() - burstEnd);
    beat.stop();
    const bool same =
        received.hash.bytes == sent.bytes && received.hash.value == sent.value;
    report.Row(label + ": bytes sent", Num(sent.bytes));
    report.Row("  throughput",
               Num(sent.bytes / sendSeconds / 1e6, 2) + " MB/s");
    report.Row("  bytes received",
               Num(received.hash.bytes) + (same ? " (same bytes)" : ""),
               "all, in order", same);
    report.Row("  trace lines stored",
               Num(static_cast<double>(form.Memo2->LineCount()) -
                   static_cast<double>(traceBefore)));
    report.Row("  most chunks queued at once", Num(mostQueued));
    report.Row("  queue empty after the burst ended",
               Num(emptyAfterMs, 1) + " ms", "<= 1000 ms",
               same && emptyAfterMs <= 1000);
    report.Row("  longest UI stall (heartbeat every 1 ms)",
               Num(longestStallMs, 2) + " ms", "<= 16 ms",
               longestStallMs <= 16);
    form.Button4Click();
  };
  {
    relaysim::DeviceScript script(1);
    burstWithTrace("trace on, reports back to back",
                   [&] { return script.Next().report; });
  }
  {
    // Any bytes, in pieces of any size up to two chunks.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(1, 4096), byte(0, 255);
    burstWithTrace("trace on, any bytes back to back", [&] {
      relaysim::Bytes bytes(static_cast<std::size_t>(size(random)));
      for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
      return bytes;
    });
  }
  {
    // Memory dumps as large as a chunk: the most lines per byte.
    const relaysim::Bytes dump = FullDump();
    burstWithTrace("trace on, full memory dumps back to back",
                   [&] { return dump; });
  }

  EmptyStores(form, true);
  // Stop COM saves into the log folder and enters it; come back afterwards.
  const std::filesystem::path cwd = std::filesystem::current_path();
  try {
    form.Button2Click();
  } catch (const std::exception& e) {
    report.Note(std::string("Stop COM: ") + e.what());
  }
  std::filesystem::current_path(cwd);

  // Mode 2 again, on a window that journals its lines as the program does:
  // one write per chunk, a sync at most once a second.
  QTemporaryDir state;
  options.journalFolder = state.path().toStdString();
  TForm1 journalled(options);
  journalled.show();
  if (!QTest::qWaitForWindowExposed(&journalled)) {
    report.Note("window not exposed");
  }
  std::unique_ptr<PtyPair> line;
  try {
    line = std::make_unique<PtyPair>(PtyPair::Master::kNonBlocking);
    journalled.Edit9->setText(QString::fromStdString(line->SlavePath()));
    journalled.Button1Click();
  } catch (const std::exception& e) {
    report.Note(std::string("the journalled run could not start: ") + e.what());
    return;
  }
  Received withJournal;
  QObject::connect(journalled.Station().Comm(), &TComm32::OnReceiveData,
                   &context, [&](TComm32*, const QByteArray& chunk) {
                     withJournal.chunkTimes.push_back(Clock::now());
                     withJournal.hash.Add(
                         reinterpret_cast<const std::uint8_t*>(chunk.data()),
                         static_cast<std::size_t>(chunk.size()));
                     withJournal.chunkEnds.push_back(withJournal.hash.bytes);
                   });
  SpacedReports(*line, withJournal, seconds, report, "journal on, ");
  try {
    journalled.Button2Click();
  } catch (const std::exception& e) {
    report.Note(std::string("Stop COM: ") + e.what());
  }
  std::filesystem::current_path(cwd);
}

}  // namespace bench
