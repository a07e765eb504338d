// The plant view under a plant's load: stations publishing one report a
// second each through a real Mosquitto broker into the plant view, and a
// simulated day of reports for its memory. The publishers run in a process
// of their own (this program with --plant-publisher), so the CPU figure is
// the plant view's alone.
#include <mosquitto.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/bench.h"
#include "plant/plant_subscriber.h"
#include "plantview/plant_window.h"
#include "tests/support/mosquitto_broker.h"

namespace bench {

namespace {

// Nanoseconds as a plain integer, so that the publisher process can write the moment into a
// payload and RunPlantLoad can subtract it from its own reading. The difference means something
// only while both clocks count from the same origin, as on one machine.
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

// User and system time of the whole process, its threads included but not a running child: 2.5 s
// of user time and 1.25 s of system time give 3.75. A reading has its use in the difference to an
// earlier one.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Pads to four digits, so station 7 becomes station-0007; a longer number stays whole.
QByteArray Id(int station) {
  return "station-" + QByteArray::number(station).rightJustified(4, '0');
}

QByteArray InputPayload(int input, int state) {
  return R"({"state":)" + QByteArray::number(state) + R"(,"name":"Input )" +
         QByteArray::number(input) +
         R"(","since":"2026-12-31T12:00:00+00:00"})";
}

// The event of one change, with the moment it was sent for the latency.
QByteArray EventPayload(int input, int state, std::int64_t sentNs) {
  // sentNs has to stay the last member, with just the closing brace after it: SentNsOf reads from
  // its mark to the end less one character.
  return R"({"kind":"change","text":"Input )" + QByteArray::number(input) +
         (state ? "  Connect." : "  Disconnect.") + R"(","sentNs":)" +
         QByteArray::number(sentNs) + "}";
}

// Finds the mark, skips its 9 characters and drops the closing brace: a payload ending in
// "sentNs":1234} gives 1234. Without the mark, or with text that is no number, the result is 0,
// which the caller takes as no stamp and leaves out of the latencies.
std::int64_t SentNsOf(const QByteArray& payload) {
  const qsizetype at = payload.indexOf("\"sentNs\":");
  if (at < 0) return 0;
  return payload.mid(at + 9).chopped(1).toLongLong();
}

}  // namespace

// Retains a starting state for all stations, then sends changes on a fixed schedule until the time
// is up, and prints the number of reports for RunPlantLoad to compare with what it took. Without a
// broker it prints no number and returns 1.
int RunPlantPublisher(int port, int stations, double seconds, int alarmed) {
  mosquitto_lib_init();
  // A null id makes the library choose a random one, which it allows only together with a clean
  // session, the second argument.
  mosquitto* client = mosquitto_new(nullptr, true, nullptr);
  if (!client || mosquitto_connect(client, "127.0.0.1", port, 30) != 0 ||
      mosquitto_loop_start(client) != 0) {
    std::fprintf(stderr, "publisher: no broker on port %d\n", port);
    return 1;
  }
  auto publish = [&](const QByteArray& topic, const QByteArray& payload,
                     bool retain) {
    // A full queue of the library would only grow memory here: wait.
    while (mosquitto_publish(client, nullptr, topic.constData(),
                             static_cast<int>(payload.size()),
                             payload.constData(), 1,
                             retain) == MOSQ_ERR_OVERSIZE_PACKET) {
    }
  };
  // One bit per input, bit 0 for input 1. The zeros match the state 0 retained for the inputs
  // below, so an input's first flip is a real change to 1.
  std::vector<std::uint16_t> states(static_cast<std::size_t>(stations), 0);
  for (int s = 0; s < stations; ++s) {
    const QByteArray base = "relay-monitor/" + Id(s) + '/';
    publish(base + "status", "online", true);
    // The first `alarmed` stations report with their line lost: an active
    // alarm each, blinking in the list and on their rows.
    publish(base + "line", s < alarmed ? "lost: bench" : "ok", true);
    for (int i = 1; i <= 16; ++i) {
      publish(base + "input/" + QByteArray::number(i), InputPayload(i, 0),
              true);
    }
  }
  // One report a second per station, spread evenly over the second: one
  // input changes, as its retained state and its event.
  const auto step = std::chrono::nanoseconds(
      static_cast<std::int64_t>(1e9 / std::max(1, stations)));
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  auto next = Clock::now();
  long reports = 0;
  while (Clock::now() < end) {
    // The stations take turns, and the input moves on once all have reported. With 500 stations,
    // report 1234 is station 234 and input 1234 / 500 % 16 + 1 = 3. An input therefore flips once
    // in 16 rounds.
    const int s = static_cast<int>(reports % stations);
    const int input = static_cast<int>((reports / stations) % 16) + 1;
    std::uint16_t& bits = states[static_cast<std::size_t>(s)];
    bits ^= static_cast<std::uint16_t>(1u << (input - 1));
    const int state = (bits >> (input - 1)) & 1;
    const QByteArray base = "relay-monitor/" + Id(s) + '/';
    publish(base + "input/" + QByteArray::number(input),
            InputPayload(input, state), true);
    publish(base + "event", EventPayload(input, state, SteadyNs()), false);
    ++reports;
    // The next moment comes from the schedule and not from the present time, so a late report is
    // followed by quicker ones and the mean rate holds. The backlog in RunPlantLoad counts on that
    // rate.
    next += step;
    std::this_thread::sleep_until(next);
  }
  // The parent reads standard output as this one number, so nothing else may be printed there.
  std::printf("%ld\n", reports);
  std::fflush(stdout);
  // Disconnect comes first: without force, loop_stop waits for the network thread, which ends once
  // the client has disconnected.
  mosquitto_disconnect(client);
  mosquitto_loop_stop(client, false);
  mosquitto_destroy(client);
  mosquitto_lib_cleanup();
  return 0;
}

namespace {

// The view under the stations' reports; `defaults`: a broker on its default
// settings (a thousand QoS 1 messages queued per client at most), else one
// that queues without limit; `alarmed` stations with an active alarm.
void RunPlantLoad(const Options& o, Report& report, bool defaults,
                  int alarmed) {
  report.Section(
      "Plant view: " + Num(o.plantStations) +
      " stations, one report a second each, through Mosquitto" +
      (defaults ? std::string(" on its default settings") : std::string()) +
      (alarmed > 0 ? ", " + Num(alarmed) + " active alarms" : std::string()));
  QTemporaryDir folder;
  MosquittoBroker broker(
      folder.path().toStdString(),
      {.extra =
           defaults ? std::string() : std::string("max_queued_messages 0\n")});
  if (!broker.running()) {
    report.Note("mosquitto did not start: " + broker.output());
    return;
  }
  const QString settingsFile = folder.filePath(QStringLiteral("plant.ini"));
  {
    // The block ends the life of the settings object, which writes the file before the window is
    // given its path.
    QSettings s(settingsFile, QSettings::IniFormat);
    s.setValue(QStringLiteral("mqtt/host"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("mqtt/port"), broker.port());
  }

  // Read before the window exists, so that the heap per station at the end includes the window
  // itself.
  const std::size_t heapBefore = HeapBytes();
  PlantOptions options;
  options.settingsFile = settingsFile;
  PlantWindow window(options);
  window.SetLanguage(i18n::lgEnglish);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) report.Note("not exposed");
  window.Start();
  // The publisher starts only after this wait, so connecting counts neither as latency nor as
  // backlog.
  if (!QTest::qWaitFor(
          [&] {
            return window.Subscriber()->State() ==
                   plant::BrokerState::kConnected;
          },
          10000)) {
    report.Note("the plant view did not connect");
    return;
  }

  // What the view took, and how late.
  long taken = 0;
  std::vector<double> latencyMs;
  std::vector<double> steadyLatencyMs;  // after the first five seconds
  // The zero time point means that the run has not begun; the handlers below test for it before
  // they measure from it.
  Clock::time_point runStart{};
  QObject::connect(
      window.Subscriber(), &plant::PlantSubscriber::Received, &window,
      [&](const std::vector<plant::ReceivedMessage>& batch) {
        // One reading serves the whole batch, so a message's latency ends when its batch is handed
        // over, not when its turn in the loop comes.
        const std::int64_t now = SteadyNs();
        for (const plant::ReceivedMessage& m : batch) {
          // A report is sent as two messages, the input's state and its event. Counting the events
          // alone makes the count comparable with the publisher's number of reports.
          if (!m.topic.endsWith("/event")) continue;
          ++taken;
          if (const std::int64_t sent = SentNsOf(m.payload); sent > 0) {
            latencyMs.push_back((now - sent) / 1e6);
            if (runStart != Clock::time_point{} && SecondsSince(runStart) > 5) {
              steadyLatencyMs.push_back((now - sent) / 1e6);
            }
          }
        }
      });
  // The longest time the event loop was away: a timer that should tick
  // every 2 ms, and the gaps between its ticks.
  std::vector<double> gapsMs;
  // Filled together with gapsMs, so one index gives a gap and its moment.
  std::vector<double> gapAt;  // seconds since the start, at each gap's end
  QTimer heartbeat;
  heartbeat.setTimerType(Qt::PreciseTimer);
  auto last = Clock::now();
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const auto now = Clock::now();
    gapsMs.push_back(Ms(now - last));
    gapAt.push_back(runStart == Clock::time_point{} ? 0
                                                    : SecondsSince(runStart));
    last = now;
  });

  // How long the table's drawing takes: the part of a stall that is the
  // view's own.
  struct PaintClock : QObject {
    Clock::time_point began{};
    std::vector<double> ms;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        // The filter sees the paint event before the viewport does. The queued call runs when
        // control is back in the event loop, so the time between covers the drawing. Returning
        // false below lets the event go on to the viewport.
        began = Clock::now();
        QMetaObject::invokeMethod(
            this, [this] { ms.push_back(Ms(Clock::now() - began)); },
            Qt::QueuedConnection);
      }
      return false;
    }
  } paints;
  window.View()->viewport()->installEventFilter(&paints);
  QProcess publisher;
  // Errors of the child go to this program's error output, while its standard output stays
  // captured for the count.
  publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  publisher.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--plant-publisher"), broker.portText(),
                   QString::number(o.plantStations),
                   QString::number(o.plantSeconds), QString::number(alarmed)});
  const double cpuStart = CpuSeconds();
  const auto start = Clock::now();
  runStart = start;
  // Set anew just before the timer starts; otherwise the first gap would include the time taken to
  // start the publisher.
  last = start;
  heartbeat.start(2);
  // The backlog each second: events sent by then (at the set rate) minus
  // events taken.
  std::vector<double> backlog;
  std::vector<double> waiting;
  // Ends when the publisher has gone, or 30 s after its planned end should it hang.
  while (publisher.state() != QProcess::NotRunning &&
         SecondsSince(start) < o.plantSeconds + 30) {
    Idle(1000);
    const double elapsed = SecondsSince(start);
    if (elapsed <= o.plantSeconds) {
      // With 500 stations, 10 s into the run and 4,980 events taken, the backlog is 20. The
      // publisher starts a little later than this clock, and a count ahead of the estimate is held
      // at 0.
      backlog.push_back(std::max(0.0, elapsed * o.plantStations - taken));
      waiting.push_back(static_cast<double>(window.Subscriber()->Waiting()));
    }
  }
  publisher.waitForFinished(30000);
  const long sent = publisher.readAllStandardOutput().trimmed().toLong();
  // The rest comes within moments once nothing more is sent.
  if (!QTest::qWaitFor([&] { return taken >= sent; }, 10000)) {
    report.Note("some reports never reached the plant view");
  }
  heartbeat.stop();
  const double wall = SecondsSince(start);
  const double cpu = CpuSeconds() - cpuStart;

  report.Row("reports sent / taken by the plant view",
             Num(sent) + " / " + Num(taken), "none lost", taken >= sent);
  // The first sample is left out of the early mean, as it holds the start burst. The late mean may
  // be half as high again, or half a second of reports if that is more: with 1,000 stations and an
  // early mean of 100, up to 500 passes.
  const std::size_t half = backlog.size() / 2;
  const double early = Mean(backlog, 1, half);
  const double late = Mean(backlog, half, backlog.size());
  report.Row("backlog, mean of first / second half (reports)",
             Num(early, 1) + " / " + Num(late, 1), "not growing",
             late <= std::max(early * 1.5, o.plantStations * 0.5));
  report.Row(
      "messages waiting for the window, most seen",
      Num(backlog.empty() ? 0
                          : *std::max_element(waiting.begin(), waiting.end())));
  report.Row("latency publish -> plant view, median / p99",
             Num(Percentile(latencyMs, 50), 2) + " / " +
                 Num(Percentile(latencyMs, 99), 2) + " ms");
  report.Row("the same after the first 5 s (start burst over)",
             Num(Percentile(steadyLatencyMs, 50), 2) + " / " +
                 Num(Percentile(steadyLatencyMs, 99), 2) + " ms");
  const auto longest = std::max_element(gapsMs.begin(), gapsMs.end());
  const double longestGap = longest == gapsMs.end() ? 0 : *longest;
  const double longestAt =
      longest == gapsMs.end() ? 0 : gapAt[longest - gapsMs.begin()];
  // A timer that is not held up still shows gaps of 2 ms, so these are taken off: a gap of 18 ms
  // is a stall of 16 ms and just passes.
  report.Row("longest UI stall (heartbeat gap - 2 ms), when",
             Num(std::max(0.0, longestGap - 2), 2) + " ms at " +
                 Num(longestAt, 1) + " s",
             "<= 16 ms", longestGap - 2 <= 16);
  double steadyGap = 0;
  for (std::size_t i = 0; i < gapsMs.size(); ++i) {
    if (gapAt[i] > 2) steadyGap = std::max(steadyGap, gapsMs[i]);
  }
  report.Row("the same after the first 2 s (start burst over)",
             Num(std::max(0.0, steadyGap - 2), 2) + " ms", "<= 16 ms",
             steadyGap - 2 <= 16);
  report.Row("UI stall p99 (heartbeat gap - 2 ms)",
             Num(std::max(0.0, Percentile(gapsMs, 99) - 2), 2) + " ms");
  report.Row("table drawing, median / longest",
             Num(Percentile(paints.ms, 50), 2) + " / " +
                 Num(paints.ms.empty() ? 0
                                       : *std::max_element(paints.ms.begin(),
                                                           paints.ms.end()),
                     2) +
                 " ms");
  // Both figures run from the publisher's start to the last report taken. The share adds up all
  // threads of the process and can exceed 100 %.
  report.Row("CPU of the plant view (UI and client thread)",
             Num(100 * cpu / wall, 1) + " % of one core");
  report.Row(
      "heap per station after the run",
      Num(static_cast<double>(HeapBytes() - heapBefore) / o.plantStations) +
          " bytes");
  if (alarmed > 0) {
    report.Row("alarms in the list at the end",
               Num(window.AlarmView()->model()->rowCount()), Num(alarmed),
               window.AlarmView()->model()->rowCount() == alarmed);
  }
}

}  // namespace

void RunPlant(const Options& o, Report& report) {
  RunPlantLoad(o, report, false, 0);
  // No more alarms than stations, since the row at the end expects exactly one per station asked
  // for.
  RunPlantLoad(o, report, true, std::min(100, o.plantStations));

  // --- A day of reports, fed without the broker, for the memory ---------
  if (o.plantDayStations == 0) return;
  report.Section("Plant view: a simulated day, " + Num(o.plantDayStations) +
                 " stations, one change a second each");
  // The window's clock in seconds, moved on by the loop below. The window's options refer to this
  // variable, so it is declared before the window and outlives it.
  std::int64_t now = 1'800'000'000;
  PlantOptions dayOptions;
  dayOptions.now = [&now] { return now; };
  const std::size_t dayHeap = HeapBytes();
  PlantWindow day(dayOptions);
  std::vector<plant::ReceivedMessage> batch(
      static_cast<std::size_t>(o.plantDayStations));
  std::vector<std::uint16_t> states(batch.size(), 0);
  const auto dayStart = Clock::now();
  for (int second = 1; second <= 86'400; ++second) {
    ++now;
    // Second 1 flips input 2, second 15 input 16 and second 16 input 1, so an input changes once
    // in 16 s, 5,400 times in the day.
    const int input = second % 16 + 1;
    for (std::size_t s = 0; s < batch.size(); ++s) {
      states[s] ^= static_cast<std::uint16_t>(1u << (input - 1));
      batch[s].topic = "relay-monitor/" + Id(static_cast<int>(s)) + "/input/" +
                       QByteArray::number(input);
      batch[s].payload = InputPayload(input, (states[s] >> (input - 1)) & 1);
    }
    day.Take(batch);
    // Events run once per simulated hour, which keeps the cost of the event loop small against
    // that of the reports and still lets queued work finish before the heap is read.
    if (second % 3600 == 0) QCoreApplication::processEvents();
    if (second == 3600 || second == 6 * 3600 || second == 86'400) {
      report.Row(
          "heap per station after " + Num(second / 3600) + " h",
          Num(static_cast<double>(HeapBytes() - dayHeap) / o.plantDayStations) +
              " bytes",
          "flat after the history bound");
    }
  }
  report.Row("a day of reports through the model and table",
             Num(SecondsSince(dayStart), 1) + " s (" +
                 Num(86'400.0 * o.plantDayStations / SecondsSince(dayStart)) +
                 " reports/s)");
}

}  // namespace bench
