// Benchmark, the plant's broker: what publishing costs the log and how soon a
// subscriber has each event, against a Mosquitto broker of the run's own;
// then 1,000 stations into that one broker, counted by a subscriber there.
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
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
  explicit Broker(const QString& folder) {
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
    std::ofstream(config.toStdString())
        << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\n"
        << "max_connections -1\nmax_queued_messages 0\n"
        << "log_dest stderr\nlog_type error\nlog_type information\n"
        << (::geteuid() == 0 ? "user root\n" : "");
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("/usr/sbin/mosquitto"),
                   {QStringLiteral("-c"), config});
    while (process_.waitForReadyRead(10000)) {
      if (process_.readAll().contains(" running")) {
        running_ = true;
        break;
      }
    }
  }
  ~Broker() {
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
  explicit Counter(int port, const char* topic) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(mosq_, &Counter::OnMessage);
    mosquitto_subscribe_callback_set(
        mosq_, [](mosquitto*, void* self, int, int, const int*) {
          auto* c = static_cast<Counter*>(self);
          std::lock_guard lock(c->mutex_);
          c->subscribed_ = true;
          c->changed_.notify_all();
        });
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int) {
      mosquitto_subscribe(m, nullptr, static_cast<Counter*>(self)->topic_, 1);
    });
    topic_ = topic;
    mosquitto_connect(mosq_, "127.0.0.1", port, 60);
    mosquitto_loop_start(mosq_);
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10),
                      [&] { return subscribed_; });
  }
  ~Counter() {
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
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return got_.size() >= n; });
  }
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
    Got g{Clock::now(),
          QByteArray(static_cast<const char*>(m->payload), m->payloadlen)};
    std::lock_guard lock(c->mutex_);
    c->got_.push_back(std::move(g));
    c->changed_.notify_all();
  }

  mosquitto* mosq_ = nullptr;
  const char* topic_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool subscribed_ = false;
  std::vector<Got> got_;
};

// The station's log as the decoder writes it, and, when given a publisher,
// its events too.
struct LogHost : decoder::DecoderHost {
  logstore::LogLines lines;
  mqtt::StationFeed* feed = nullptr;
  mqtt::Names names;
  LogHost() {
    for (int i = 0; i < 16; ++i) names[i] = i18n::DefaultRelayName[i];
  }
  void AppendLogLine(std::string_view line) override {
    lines.Append(line);
    if (feed != nullptr) feed->Line(line);
  }
  i18n::Language CurrentLanguage() const override { return i18n::lgEnglish; }
  std::string RelayName(int input) const override { return names[input - 1]; }
  std::string DateText() const override { return "31.12.2026"; }
  std::string TimeText() const override { return "14:05:09"; }
  void OnStatusReport(std::uint8_t kind,
                      const decoder::InputStates& states) override {
    if (feed != nullptr)
      feed->StatusReport(kind, states, names, i18n::lgEnglish);
  }
};

mqtt::Config ConfigFor(int port, const QString& station) {
  mqtt::Config c;
  c.enabled = true;
  c.host = QStringLiteral("127.0.0.1");
  c.port = port;
  c.station = station;
  return c;
}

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
  const std::uint8_t report[] = {'1', std::uint8_t(i % 2 ? 0xFF : 0xFE), 0xFF};
  d.ReceiveData(report, sizeof report);
}

void Latency(int port, int reports, Report& report) {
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
    handed.push_back(Clock::now());
    Change(decoder, i);
  }
  counter.WaitCount(std::size_t(reports), 20000);
  std::vector<double> ms;
  for (const Counter::Got& g : counter.Take()) {
    const auto seq =
        QJsonDocument::fromJson(g.payload).object()[u"seq"].toInteger();
    if (seq >= 1 && seq <= reports) ms.push_back(Ms(g.at - handed[seq - 1]));
  }
  report.Row("events that reached the subscriber",
             Num(double(ms.size())) + " of " + Num(reports), "all",
             ms.size() == std::size_t(reports));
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
  try {
    station.StartCom();
  } catch (...) {
    return report.Note("the pseudo-terminal did not open");
  }
  // The run's start event first, out of the figures.
  const auto started = Clock::now() + std::chrono::seconds(5);
  while (counter.Count() == 0 && Clock::now() < started)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  counter.Take();
  std::vector<double> ms;
  for (int i = 0; i < reports; ++i) {
    const std::size_t before = 0;
    const std::uint8_t change[] = {'1', std::uint8_t(i % 2 ? 0xFF : 0xFE),
                                   0xFF};
    pty.Write(change, sizeof change);
    const auto lastByte = Clock::now();
    const auto until = lastByte + std::chrono::seconds(2);
    while (counter.Count() == before && Clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::vector<Counter::Got> got = counter.Take();
    if (!got.empty()) ms.push_back(Ms(got.back().at - lastByte));
  }
  station.StopCom();
  report.Row("events of those reports at the subscriber",
             Num(double(ms.size())) + " of " + Num(reports), "all",
             ms.size() == std::size_t(reports));
  if (ms.empty()) return;
  report.Row("report's last byte -> subscriber, p50 (ms)",
             Num(Percentile(ms, 50), 2));
  report.Row("report's last byte -> subscriber, p99 (ms)",
             Num(Percentile(ms, 99), 2), "<= 20 + 25 (ReadInterval)",
             Percentile(ms, 99) <= 45);
}

void Throughput(int port, int reports, Report& report) {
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
    if (publishing) *leftOut = publishing->Status().leftOut;
    return double(station.Log().Count()) / seconds;
  };
  std::int64_t leftOut = 0;
  run(false, nullptr);  // warm
  const double off = run(false, nullptr);
  const double on = run(true, &leftOut);
  report.Row("station log lines/s (decoder, store, journal), publishing off",
             Num(off));
  report.Row("station log lines/s, publishing on", Num(on));
  report.Row("ratio on / off", Num(on / off, 3), ">= 0.90", on / off >= 0.9);
  report.Row("  events of that burst left out (queue of 10,000)",
             Num(double(leftOut)));
}

void ManyStations(int port, int stations, double seconds, Report& report) {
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
      std::this_thread::sleep_until(
          start +
          std::chrono::microseconds(std::int64_t(r) * 1'000'000 +
                                    std::int64_t(s) * 1'000'000 / stations));
      mqtt::LogEvent e;
      e.kind = mqtt::EventKind::kChange;
      e.at = QDateTime::currentDateTime();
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
  const double received = SecondsSince(start);
  std::vector<Counter::Got> got = counter.Take();
  std::map<QString, std::set<std::int64_t>> seqs;
  std::vector<double> lag;
  for (const Counter::Got& g : got) {
    const QJsonObject o = QJsonDocument::fromJson(g.payload).object();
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
  QTemporaryDir folder;
  Broker broker(folder.path());
  if (!broker.running()) return report.Note("mosquitto did not start");
  Latency(broker.port(), o.mqttReports, report);
  SerialLatency(broker.port(), std::min(o.mqttReports, 300), report);
  Throughput(broker.port(), o.statusReports, report);
  report.Section("8. " + Num(o.mqttStations) +
                 " stations, one report a second each, into that broker");
  ManyStations(broker.port(), o.mqttStations, o.mqttSeconds, report);
}

}  // namespace bench
