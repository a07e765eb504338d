// Benchmark, the plant's broker: what publishing costs the log and how soon a
// subscriber has each event, against a Mosquitto broker of the run's own;
// then 1,000 stations into that one broker, counted by a subscriber there.
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "decoder/report_decoder.h"
#include "logstore/log_lines.h"
#include "mqtt/payloads.h"
#include "mqtt/publisher.h"
#include "mqtt/station_feed.h"
#include "publish/station_publishing.h"
#include "station/station.h"
#include "tests/support/pty_pair.h"

namespace bench {

namespace {

// Mosquitto on a free port of 127.0.0.1, ready once it says it is running.
class Broker {
 public:
  // `defaults`: Mosquitto's own queue limits (1,000 messages waiting for a
  // subscriber, 20 in flight to it); otherwise none.
  explicit Broker(const QString& folder, bool defaults = false) {
    // Binding to port 0 lets the kernel pick a free port, and getsockname reads back which one it
    // was. The socket is closed again so that Mosquitto can listen there. If either call fails,
    // port_ stays 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
      port_ = ntohs(a.sin_port);
    ::close(fd);
    const QString config = folder + QStringLiteral("/mosquitto.conf");
    // The information log level is needed because the constructor waits for Mosquitto's line
    // saying it is running. A connection limit of -1 means no limit, which the run with many
    // stations relies on. Started as root, Mosquitto would switch to a user of its own, and the
    // last line keeps it root.
    std::ofstream(config.toStdString())
        << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n"
        << "max_connections -1\n"
        << (defaults ? "" : "max_queued_messages 0\n")
        << "log_dest stderr\nlog_type error\nlog_type information\n"
        << (::geteuid() == 0 ? "user root\n" : "");
    // The broker logs to stderr while readAll() below reads standard output, so without the merge
    // the ready line would not be seen.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("/usr/sbin/mosquitto"),
                   {QStringLiteral("-c"), config});
    // The wait ends with false after 10 s of silence or when the process exits. running_ then
    // stays false, and callers must check it before using the port.
    while (process_.waitForReadyRead(10000)) {
      if (process_.readAll().contains(" running")) {
        running_ = true;
        break;
      }
    }
  }
  ~Broker() {
    // Asks the broker to end and gives it up to 10 s, so that it is normally gone before the
    // caller's temporary folder with its configuration is removed.
    process_.terminate();
    process_.waitForFinished(10000);
  }
  bool running() const { return running_; }
  int port() const { return port_; }

 private:
  QProcess process_;
  int port_ = 0;
  bool running_ = false;
};

// Every event message, with the moment it came, on a libmosquitto thread.
class Counter {
 public:
  // Returns once the broker has confirmed the subscription, or after 10 s without that. Construct
  // the counter before anything is published on the topic, since an event sent earlier would not
  // be counted. The topic pointer is kept, not copied, so the string must outlive the counter.
  explicit Counter(int port, const char* topic) {
    mosquitto_lib_init();
    // A null id with a clean session lets several counters exist without clashing. `this` comes
    // back as `self` in the callbacks, which are static or captureless because the library takes
    // plain C function pointers.
    mosq_ = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(mosq_, &Counter::OnMessage);
    mosquitto_subscribe_callback_set(
        mosq_, [](mosquitto*, void* self, int, int, const int*) {
          auto* c = static_cast<Counter*>(self);
          std::lock_guard lock(c->mutex_);
          c->subscribed_ = true;
          c->changed_.notify_all();
        });
    // Subscribing here rather than after mosquitto_connect means that a reconnect subscribes
    // again; with a clean session the broker has forgotten the old subscription.
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int) {
      mosquitto_subscribe(m, nullptr, static_cast<Counter*>(self)->topic_, 1);
    });
    // Set before the loop thread starts, because the connect callback reads it on that thread
    // without a lock.
    topic_ = topic;
    mosquitto_connect(mosq_, "127.0.0.1", port, 60);
    mosquitto_loop_start(mosq_);
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return subscribed_; });
  }
  ~Counter() {
    // The order matters: the disconnect lets the loop thread finish, the stop without force joins
    // it, and after that no callback can touch this object or the handle being destroyed.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }

  struct Got {
    Clock::time_point at;
    QByteArray payload;
  };
  // Until `n` messages have come or `ms` pass.
  bool WaitCount(std::size_t n, int ms) {
    std::unique_lock lock(mutex_);
    // Counts the messages held since the last Take(), not since the start. The result is false if
    // the time ran out first.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return got_.size() >= n; });
  }
  // Hands over the messages and leaves the store empty, so Count() and WaitCount() start from zero
  // again. SerialLatency relies on this to tell one report's event from the next.
  std::vector<Got> Take() {
    std::lock_guard lock(mutex_);
    return std::move(got_);
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return got_.size();
  }

 private:
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
    auto* c = static_cast<Counter*>(self);
    // The moment is taken before the lock, so waiting for the mutex does not count as latency. The
    // payload is copied because libmosquitto frees the message after the callback returns.
    Got g{Clock::now(),
          QByteArray(static_cast<const char*>(m->payload), m->payloadlen)};
    std::lock_guard lock(c->mutex_);
    c->got_.push_back(std::move(g));
    c->changed_.notify_all();
  }

  mosquitto* mosq_ = nullptr;
  const char* topic_ = nullptr;
  // Guards subscribed_ and got_, which the library's thread writes and the benchmark's thread
  // reads.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool subscribed_ = false;
  std::vector<Got> got_;
};

// The station's log as the decoder writes it, and, when given a publisher,
// its events too.
struct LogHost : decoder::DecoderHost {
  logstore::LogLines lines;
  // Null means that lines go to the store alone. It is set after construction and not owned, so
  // the feed must outlive the decoding.
  mqtt::StationFeed* feed = nullptr;
  mqtt::Names names;
  LogHost() {
    for (int i = 0; i < 16; ++i) names[i] = i18n::DefaultRelayName[i];
  }
  void AppendLogLine(std::string_view line) override {
    // The store comes first and the feed second, both within the decoder's call, so the publishing
    // work runs on the thread that delivers the report.
    lines.Append(line);
    if (feed != nullptr) feed->Line(line);
  }
  i18n::Language CurrentLanguage() const override { return i18n::lgEnglish; }
  // Inputs are numbered from 1 and names from 0, so input 16 reads names[15].
  std::string RelayName(int input) const override { return names[input - 1]; }
  // A fixed date and time keep the clock out of the log text, so lines differ by what the report
  // says and not by when it ran.
  std::string DateText() const override { return "31.12.2026"; }
  std::string TimeText() const override { return "14:05:09"; }
  void OnStatusReport(std::uint8_t kind,
                      const decoder::InputStates& states) override {
    if (feed != nullptr)
      feed->StatusReport(kind, states, names, i18n::lgEnglish);
  }
};

// The station name ends up in the topic: "lat" publishes events on relay-monitor/lat/event, which
// is what the counters subscribe to. A new name needs a matching topic there.
mqtt::Config ConfigFor(int port, const QString& station) {
  mqtt::Config c;
  c.enabled = true;
  c.host = QStringLiteral("127.0.0.1");
  c.port = port;
  c.station = station;
  return c;
}

// Polls the publisher's state every 5 ms and gives up with false after `ms`. Events published
// before the connection stands would carry the connecting time in their latency.
bool WaitConnected(mqtt::Publisher& p, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (p.Status().state != mqtt::BrokerStatus::kConnected) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A change report flipping input 1 each time: one log line, one event.
void Change(decoder::ReportDecoder& d, int i) {
  // The two values differ in the lowest bit alone: i = 0 sends 0xFE, i = 1 sends 0xFF, i = 2 sends
  // 0xFE again. The flip depends on callers passing consecutive numbers.
  const std::uint8_t report[] = {'1', std::uint8_t(i % 2 ? 0xFF : 0xFE), 0xFF};
  d.ReceiveData(report, sizeof report);
}

// Measures from handing a report to the decoder until libmosquitto delivers the event, with no
// serial line or station in between. Both moments come from the same clock in the same process, so
// they can be subtracted directly.
void Latency(int port, int reports, Report& report) {
  // Subscribed before the publisher starts, so that event 1 cannot be missed.
  Counter counter(port, "relay-monitor/lat/event");
  mqtt::Publisher publisher(ConfigFor(port, QStringLiteral("lat")));
  mqtt::StationFeed feed(publisher);
  LogHost host;
  host.feed = &feed;
  decoder::ReportDecoder decoder(host);
  publisher.Start();
  if (!WaitConnected(publisher, 10000)) return report.Note("no broker");
  std::vector<Clock::time_point> handed;
  for (int i = 0; i < reports; ++i) {
    // Reports apart as a device sends them, each alone on the wire.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stamped before decoding, so the decoder's and the feed's work are part of the figure.
    handed.push_back(Clock::now());
    Change(decoder, i);
  }
  counter.WaitCount(std::size_t(reports), 20000);
  std::vector<double> ms;
  for (const Counter::Got& g : counter.Take()) {
    // The sequence number in the payload, not the order of arrival, pairs an event with its
    // report. It starts at 1, so seq 1 belongs to handed[0]; numbers outside the range are skipped
    // rather than used as an index.
    const auto seq =
        QJsonDocument::fromJson(g.payload).object()[u"seq"].toInteger();
    if (seq >= 1 && seq <= reports) ms.push_back(Ms(g.at - handed[seq - 1]));
  }
  report.Row("events that reached the subscriber",
             Num(double(ms.size())) + " of " + Num(reports), "all",
             ms.size() == std::size_t(reports));
  // With no samples there are no percentiles to take; the row above has already recorded the
  // failure.
  if (ms.empty()) return;
  report.Row("report handed to the station -> subscriber, p50 (ms)",
             Num(Percentile(ms, 50), 2));
  const double p99 = Percentile(ms, 99);
  report.Row("report handed to the station -> subscriber, p99 (ms)",
             Num(p99, 2), "<= 20", p99 <= 20);
  report.Row("  the same, max (ms)", Num(Percentile(ms, 100), 2));
}

// The station's log as it is in a run: the station's own decoder, its line
// store and its journal on disk, every chunk told through its signals;
// publishing adds the link and the publisher on top.
// The whole road: a report's bytes into a pseudo-terminal, the station's
// serial component, its decoder and log, the publisher, the broker, the
// subscriber. The serial component hands a chunk over once the line has
// been quiet for its ReadInterval (25 ms): that wait is part of the figure.
void SerialLatency(int port, int reports, Report& report) {
  Counter counter(port, "relay-monitor/serial/event");
  QTemporaryDir folder;
  station::StationOptions options;
  options.logDirectory = folder.path().toStdString() + "/logs";
  station::Station station(std::move(options));
  StationPublishing publishing(station,
                               ConfigFor(port, QStringLiteral("serial")));
  publishing.Start();
  if (!WaitConnected(publishing.publisher(), 10000))
    return report.Note("no broker");
  PtyPair pty;
  StationSettings settings = DesignerSettings();
  settings.port = QString::fromStdString(pty.SlavePath());
  station.SetSettings(settings);
  // StartCom throws when the port cannot be opened. That ends this measurement with a note and
  // lets the remaining ones run.
  try {
    station.StartCom();
  } catch (...) {
    return report.Note("the pseudo-terminal did not open");
  }
  // The run's start event first, out of the figures.
  const auto started = Clock::now() + std::chrono::seconds(5);
  // The station's serial component works through Qt's event loop on this thread, so the wait has
  // to process events; a plain sleep would keep the report from being read at all.
  while (counter.Count() == 0 && Clock::now() < started)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  counter.Take();
  std::vector<double> ms;
  for (int i = 0; i < reports; ++i) {
    // Zero is right for each round because Take() empties the counter at the end of the one
    // before.
    const std::size_t before = 0;
    const std::uint8_t change[] = {'1', std::uint8_t(i % 2 ? 0xFF : 0xFE),
                                   0xFF};
    pty.Write(change, sizeof change);
    // Taken after the write returns, so the time spent writing into the pseudo-terminal is left
    // out.
    const auto lastByte = Clock::now();
    const auto until = lastByte + std::chrono::seconds(2);
    while (counter.Count() == before && Clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::vector<Counter::Got> got = counter.Take();
    // A report whose event does not come within 2 s adds no sample, so it shows as a shortfall in
    // the first row and not as a long latency.
    if (!got.empty()) ms.push_back(Ms(got.back().at - lastByte));
  }
  station.StopCom();
  report.Row("events of those reports at the subscriber",
             Num(double(ms.size())) + " of " + Num(reports), "all",
             ms.size() == std::size_t(reports));
  if (ms.empty()) return;
  report.Row("report's last byte -> subscriber, p50 (ms)",
             Num(Percentile(ms, 50), 2));
  // The limit of 45 ms is 20 ms for the road itself plus the 25 ms of quiet the serial component
  // waits for.
  report.Row("report's last byte -> subscriber, p99 (ms)",
             Num(Percentile(ms, 99), 2), "<= 20 + 25 (ReadInterval)",
             Percentile(ms, 99) <= 45);
}

// Feeds the same reports to a fresh station with and without publishing and compares log lines per
// second. Connecting happens before the clock starts, so the ratio shows the cost of handing
// events over and not of setting up the link.
void Throughput(int port, int reports, Report& report) {
  // leftOut is written when `publish` is true and not otherwise, which is why the runs without
  // publishing may pass null.
  auto run = [&](bool publish, std::int64_t* leftOut) {
    QTemporaryDir folder;
    station::StationOptions options;
    options.logDirectory = folder.path().toStdString() + "/logs";
    options.journalFolder = folder.path().toStdString() + "/journal";
    station::Station station(std::move(options));
    std::unique_ptr<StationPublishing> publishing;
    if (publish) {
      publishing = std::make_unique<StationPublishing>(
          station, ConfigFor(port, QStringLiteral("tp")));
      publishing->Start();
      WaitConnected(publishing->publisher(), 10000);
    }
    const auto start = Clock::now();
    for (int i = 0; i < reports; ++i) {
      const std::uint8_t change[] = {'1', std::uint8_t(i % 2 ? 0xFF : 0xFE),
                                     0xFF};
      station.ReceiveChunk(change, sizeof change);
    }
    const double seconds = SecondsSince(start);
    // Read straight after the burst, while events may still be queued: it tells what was dropped,
    // not what has been delivered.
    if (publishing) *leftOut = publishing->Status().leftOut;
    return double(station.Log().Count()) / seconds;
  };
  std::int64_t leftOut = 0;
  // The first run's result is thrown away, so that one-time costs such as cold caches do not fall
  // on the "off" figure and flatter the ratio.
  run(false, nullptr);  // warm
  const double off = run(false, nullptr);
  const double on = run(true, &leftOut);
  report.Row("station log lines/s (decoder, store, journal), publishing off",
             Num(off));
  report.Row("station log lines/s, publishing on", Num(on));
  report.Row("ratio on / off", Num(on / off, 3), ">= 0.90", on / off >= 0.9);
  report.Row("  events of that burst left out (queue of 1,000,000)",
             Num(double(leftOut)));
}

// The processor time of this process so far: every thread's, in seconds.
double ProcessSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  // User and system time are added, whole seconds and microseconds apart. Work done in child
  // processes that are still running, such as the broker, is not in it.
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A subscriber in a process of its own (its processor time is not this
// process's): mosquitto_sub at QoS 1, until `count` messages or a minute.
class CountingSub {
 public:
  CountingSub(int port, const QString& topic, int count) {
    // A retained word on a topic of its own tells that the subscription
    // stands: it comes first, then `count` messages. Its output goes to a
    // file, so nothing here holds it up.
    const QString ready = topic + QStringLiteral("-ready");
    // execute() blocks until mosquitto_pub has exited. The message is retained, so the subscriber
    // gets it on subscribing even though it was sent earlier.
    QProcess::execute(QStringLiteral("mosquitto_pub"),
                      {"-h", "127.0.0.1", "-p", QString::number(port), "-q",
                       "1", "-r", "-t", ready, "-m", "ready"});
    file_ = folder_.filePath(QStringLiteral("messages"));
    process_.setStandardOutputFile(file_);
    // The count is one higher than the events expected because the ready message counts too. The
    // 60 s limit ends the process if events go missing, so DistinctIds() does not wait for them
    // forever.
    process_.start(
        QStringLiteral("mosquitto_sub"),
        {"-h", "127.0.0.1", "-p", QString::number(port), "-q", "1", "-t", topic,
         "-t", ready, "-C", QString::number(count + 1), "-W", "60"});
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until && !Output().contains("ready"))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The distinct ids that came, once it has ended.
  std::size_t DistinctIds() {
    // Ten seconds longer than the subscriber's own limit, so it normally ends by itself first and
    // its file is complete.
    process_.waitForFinished(70000);
    // QoS 1 may deliver a message twice; the set keeps a repeat from hiding a loss.
    std::set<QByteArray> ids;
    for (const QByteArray& line : Output().split('\n')) {
      // The searched text is 6 characters long, so the id starts at at + 6. In {"id":"ab:7"} at is
      // 1 and the closing quote is at 11, which gives 4 characters, ab:7. The ready line does not
      // start with a brace and is skipped.
      const qsizetype at = line.indexOf("\"id\":\"");
      if (!line.startsWith('{') || at < 0) continue;
      const qsizetype end = line.indexOf('"', at + 6);
      ids.insert(line.mid(at + 6, end - at - 6));
    }
    return ids.size();
  }

 private:
  QByteArray Output() const {
    QFile f(file_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Declared first and so destroyed last: the process is gone before the folder that holds its
  // output is removed.
  QTemporaryDir folder_;
  QString file_;
  QProcess process_;
};

// A plain libmosquitto client as a program would write one: its own loop
// thread, a window of 64 in flight, each payload published at QoS 1; done
// when the broker has acknowledged every one.
double RawClientSeconds(int port, const std::vector<QByteArray>& payloads) {
  // Shared with the callbacks on the loop thread. It lives on this function's stack, so the thread
  // must be joined before the function returns.
  struct Acks {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t count = 0;
    bool connected = false;
  } acks;
  mosquitto* m = mosquitto_new(nullptr, true, &acks);
  // Messages beyond the 64 wait in the library's own queue, so the publishing loop below does not
  // block on acknowledgements.
  mosquitto_max_inflight_messages_set(m, 64);
  mosquitto_connect_callback_set(m, [](mosquitto*, void* a, int) {
    auto* acks = static_cast<Acks*>(a);
    std::lock_guard lock(acks->mutex);
    acks->connected = true;
    acks->changed.notify_all();
  });
  // At QoS 1 this callback runs when the broker's acknowledgement arrives, not when the message is
  // written, so the count means delivered to the broker.
  mosquitto_publish_callback_set(m, [](mosquitto*, void* a, int) {
    auto* acks = static_cast<Acks*>(a);
    std::lock_guard lock(acks->mutex);
    ++acks->count;
    acks->changed.notify_all();
  });
  mosquitto_connect(m, "127.0.0.1", port, 60);
  mosquitto_loop_start(m);
  {
    std::unique_lock lock(acks.mutex);
    acks.changed.wait_for(lock, std::chrono::seconds(10),
                          [&] { return acks.connected; });
  }
  // Read after the connection stands, so the handshake is left out. The figure is processor time
  // of the whole process, including the loop thread that does the sending.
  const double before = ProcessSeconds();
  for (const QByteArray& p : payloads)
    mosquitto_publish(m, nullptr, "relay-monitor/raw/event", int(p.size()),
                      p.constData(), 1, false);
  {
    std::unique_lock lock(acks.mutex);
    acks.changed.wait_for(lock, std::chrono::seconds(60),
                          [&] { return acks.count >= payloads.size(); });
  }
  const double seconds = ProcessSeconds() - before;
  mosquitto_disconnect(m);
  mosquitto_loop_stop(m, false);
  mosquitto_destroy(m);
  return seconds;
}

// A burst of `events` change reports into a station, publishing off and
// on, and the same events' payloads from a raw client: what publishing
// costs per event, and whether the burst arrives whole at a broker with
// its default limits.
void Burst(int events, Report& report) {
  QTemporaryDir brokerFolder;
  // A second broker with Mosquitto's default limits, because the one in RunMqtt has no queue limit
  // and would not show whether a burst overruns a subscriber.
  Broker broker(brokerFolder.path(), true);
  if (!broker.running()) return report.Note("mosquitto did not start");
  const int port = broker.port();
  std::int64_t leftOut = 0;
  std::size_t stationGot = 0;
  std::vector<QByteArray> payloads;
  // Returns processor seconds and reports per second for one fresh station. The two cover
  // different spans: the rate stops when the last report is handed in, while the processor time
  // goes on until the publishing queue has drained, so that sending is charged too.
  auto run = [&](bool publish) {
    QTemporaryDir folder;
    station::StationOptions options;
    options.logDirectory = folder.path().toStdString() + "/logs";
    options.journalFolder = folder.path().toStdString() + "/journal";
    station::Station station(std::move(options));
    std::unique_ptr<StationPublishing> publishing;
    std::unique_ptr<CountingSub> sub;
    if (publish) {
      // The subscriber is ready before publishing starts, or the first events of the burst would
      // be missing from its count.
      sub = std::make_unique<CountingSub>(
          port, QStringLiteral("relay-monitor/burst/event"), events);
      publishing = std::make_unique<StationPublishing>(
          station, ConfigFor(port, QStringLiteral("burst")));
      publishing->Start();
      WaitConnected(publishing->publisher(), 10000);
    }
    const double before = ProcessSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < events; ++i) {
      const std::uint8_t change[] = {'1', std::uint8_t(i % 2 ? 0xFF : 0xFE),
                                     0xFF};
      station.ReceiveChunk(change, sizeof change);
    }
    const double wall = SecondsSince(start);
    if (publishing) {
      // Until the broker has acknowledged every event.
      const auto until = Clock::now() + std::chrono::seconds(60);
      // An empty queue ends the wait; the 60 s limit keeps a lost broker from holding up the
      // benchmark.
      while (publishing->Status().queued > 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      leftOut = publishing->Status().leftOut;
    }
    const double cpu = ProcessSeconds() - before;
    if (publishing) {
      publishing->Stop();
      stationGot = sub->DistinctIds();
    }
    // Filled once, by the first run, after its measurements are taken, so building the payloads
    // does not enter a figure.
    if (payloads.empty()) {
      // The same events as the station writes them, for the raw client.
      mqtt::LogEvent e;
      e.at = QDateTime::currentDateTime();
      e.name = "NDP2";
      e.input = 1;
      for (int i = 0; i < events; ++i) {
        e.state = i % 2;
        // The index wraps round, so a log with fewer lines than there are events still gives each
        // payload a line of real length.
        e.text = std::string(
            station.Log().Line(std::size_t(i) % station.Log().Count()));
        payloads.push_back(
            mqtt::EventPayload(e, QStringLiteral("0123456789abcdef"), i + 1));
      }
    }
    return std::pair(cpu, double(events) / wall);
  };
  // Besides warming up, this run fills the payloads that the raw client needs later.
  run(false);  // warm
  const auto [offCpu, offRate] = run(false);
  const auto [onCpu, onRate] = run(true);
  CountingSub rawSub(port, QStringLiteral("relay-monitor/raw/event"), events);
  const double raw = RawClientSeconds(port, payloads);
  const std::size_t rawGot = rawSub.DistinctIds();

  // Subtracting the run without publishing leaves the cost of publishing alone. For example, 0.64
  // s more over 32,000 events is 20 us per event.
  const double stationUs = (onCpu - offCpu) / events * 1e6;
  const double rawUs = raw / events * 1e6;
  report.Row("burst of " + Num(events) + ": reports/s, publishing off",
             Num(offRate));
  report.Row("  the same, publishing on (outbox on disk)", Num(onRate));
  report.Row("  ratio on / off", Num(onRate / offRate, 3), ">= 0.90",
             onRate / offRate >= 0.9);
  report.Row("processor per event: the station's publishing (us)",
             Num(stationUs, 2));
  report.Row("processor per event: a raw libmosquitto client (us)",
             Num(rawUs, 2));
  report.Row("  ratio station / raw client", Num(stationUs / rawUs, 2),
             "<= 1.5", stationUs / rawUs <= 1.5);
  report.Row("burst at a default-limits broker's subscriber: the station",
             Num(double(stationGot)) + " of " + Num(events) + " (left out " +
                 Num(double(leftOut)) + ")",
             "all", stationGot == std::size_t(events));
  report.Row("  the same: the raw client",
             Num(double(rawGot)) + " of " + Num(events), "all",
             rawGot == std::size_t(events));
}

// Checks that many publishers can hold connections at once and that a steady load from them
// arrives whole. The stations are publishers alone, with no decoder or log behind them.
void ManyStations(int port, int stations, double seconds, Report& report) {
  // The plus sign matches one topic level, so a single subscription hears all the stations.
  Counter counter(port, "relay-monitor/+/event");
  std::vector<std::unique_ptr<mqtt::Publisher>> publishers;
  for (int s = 0; s < stations; ++s) {
    publishers.push_back(std::make_unique<mqtt::Publisher>(
        ConfigFor(port, QStringLiteral("s%1").arg(s))));
    publishers.back()->Start();
  }
  int connected = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  std::map<int, int> states;
  std::string reason;
  while (true) {
    connected = 0;
    states.clear();
    for (auto& p : publishers) {
      const mqtt::BrokerStatus s = p->Status();
      // Rebuilt on every pass, so after the loop it holds the last tally, which the notes below
      // print if some stations did not connect.
      ++states[s.state];
      if (s.state == mqtt::BrokerStatus::kConnected) ++connected;
      if (s.state == mqtt::BrokerStatus::kAway) reason = s.reason;
    }
    if (connected == stations || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  report.Row("stations connected", Num(connected) + " of " + Num(stations),
             "all", connected == stations);
  if (connected != stations) {
    for (const auto& [state, n] : states)
      report.Note("state " + std::to_string(state) + ": " + Num(n));
    if (!reason.empty()) report.Note("away: " + reason);
  }
  // One report a second each, spread over the second.
  const int rounds = int(seconds);
  const auto start = Clock::now();
  std::int64_t sent = 0;
  for (int r = 0; r < rounds; ++r) {
    for (int s = 0; s < stations; ++s) {
      // Each moment is counted from the common start, so a late send does not push back the ones
      // after it. With 1,000 stations, round 2 of station 250 is due at 2,000,000 + 250,000 us, or
      // 2.25 s.
      std::this_thread::sleep_until(
          start +
          std::chrono::microseconds(std::int64_t(r) * 1'000'000 +
                                    std::int64_t(s) * 1'000'000 / stations));
      mqtt::LogEvent e;
      e.kind = mqtt::EventKind::kChange;
      e.at = QDateTime::currentDateTime();
      // Walks through inputs 1 to 16 and starts over: round 15 gives 16, round 16 gives 1.
      e.input = 1 + r % 16;
      e.state = r % 2;
      e.name = "NDP2";
      e.text = "NDP2  Connect.  31.12.2026 14:05:09";
      publishers[s]->Publish(e);
      publishers[s]->SetInput({e.input, e.state, e.name, e.at});
      ++sent;
    }
  }
  const double sending = SecondsSince(start);
  counter.WaitCount(std::size_t(sent), 30000);
  // Runs from the first send to the last arrival, or to the end of the wait, so the rate below
  // includes the time spent sending.
  const double received = SecondsSince(start);
  std::vector<Counter::Got> got = counter.Take();
  std::map<QString, std::set<std::int64_t>> seqs;
  std::vector<double> lag;
  for (const Counter::Got& g : got) {
    const QJsonObject o = QJsonDocument::fromJson(g.payload).object();
    // The part of the id before the first colon groups the events by publisher run, as sequence
    // numbers repeat between stations. The sets drop repeated deliveries, so the total counts
    // distinct events.
    seqs[o[u"id"].toString().section(u':', 0, 0)].insert(o[u"seq"].toInteger());
    const QDateTime at =
        QDateTime::fromString(o[u"time"].toString(), Qt::ISODateWithMs);
    lag.push_back(
        double(QDateTime::currentMSecsSinceEpoch() - at.toMSecsSinceEpoch()));
  }
  std::size_t distinct = 0;
  for (const auto& [run, s] : seqs) distinct += s.size();
  report.Row("events sent in " + Num(sending, 1) + " s", Num(double(sent)));
  report.Row("events at the broker's subscriber, distinct",
             Num(double(distinct)), "all, none lost",
             distinct == std::size_t(sent));
  // Stations send one event a second each, so the rate can hardly exceed their number; 5 percent
  // is allowed for the tail, so 1,000 stations pass from 950 a second.
  report.Row("messages per second held at the broker",
             Num(double(distinct) / received, 0),
             ">= " + Num(stations) + " events/s",
             double(distinct) / received >= 0.95 * stations);
  publishers.clear();
}

}  // namespace

void RunMqtt(const Options& o, Report& report) {
  report.Section(
      "7. The plant's broker: a Mosquitto of this run's own on 127.0.0.1,\n"
      "   QoS 1, one change report = one log line = one event");
  // Declared before the broker, so the broker is stopped before its folder is removed.
  QTemporaryDir folder;
  Broker broker(folder.path());
  if (!broker.running()) return report.Note("mosquitto did not start");
  Latency(broker.port(), o.mqttReports, report);
  // Capped at 300 because these reports go one at a time, each waiting for its event and at least
  // the serial quiet time.
  SerialLatency(broker.port(), std::min(o.mqttReports, 300), report);
  Throughput(broker.port(), o.statusReports, report);
  Burst(32'000, report);
  report.Section("8. " + Num(o.mqttStations) +
                 " stations, one report a second each, into that broker");
  ManyStations(broker.port(), o.mqttStations, o.mqttSeconds, report);
}

}  // namespace bench
