// The recorder's page under a plant's load: relay-recorder as the process
// it is, with a broker of the run's own, stations publishing one report a
// second each, clients on the live stream and on the API. Then the
// recorder's ingest of a flood of events with and without the page serving
// that load, in this process as relay-recorder wires it.
#include <httplib.h>
#include <mosquitto.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "recorder/broker_client.h"
#include "recorder/recorder.h"
#include "recorder/web_service.h"
#include "recorder/web_store_history.h"
#include "tests/support/mosquitto_broker.h"

namespace bench {
namespace {

// The publisher writes this reading into each event and the stream readers subtract it from their
// own. Both run in this process on the same clock, so the difference is the time in between with
// no clocks to align.
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

// Pads to four digits, so station 7 is "station-0007"; a longer number is kept whole.
QByteArray Id(int station) {
  return "station-" + QByteArray::number(station).rightJustified(4, '0');
}

// Stations on one libmosquitto client: their retained states, then either
// one report a second each for `seconds` (an input's state and its event,
// the moment it was sent in the event's text), or `burst` events at once.
class Stations {
 public:
  Stations(int port, int stations) : stations_(stations) {
    // The library must be initialised before any other call to it.
    mosquitto_lib_init();
    // A null id makes the library generate one, which it allows only with a clean session (the
    // `true`).
    client_ = mosquitto_new(nullptr, true, nullptr);
    // Raises how many QoS 1 messages may await their acknowledgement at once; at the library's
    // small default a burst would be paced by round trips to the broker.
    mosquitto_max_inflight_messages_set(client_, 1000);
    // Success is 0 for both calls. The loop started here runs on the library's own thread, so
    // Publish() only hands messages over and the sending happens there.
    ok_ = client_ && mosquitto_connect(client_, "127.0.0.1", port, 30) == 0 &&
          mosquitto_loop_start(client_) == 0;
  }
  // The order matters: the disconnect lets the network thread end, loop_stop without force waits
  // for that end, and only then may the client it was using be destroyed.
  ~Stations() {
    if (!client_) return;
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
  }
  bool ok() const { return ok_; }

  // Eighteen retained messages a station: status, line and 16 inputs, all at state 0, the state
  // Paced() starts its bits from.
  void Retained() {
    for (int s = 0; s < stations_; ++s) {
      const QByteArray base = "relay-monitor/" + Id(s) + '/';
      Publish(base + "status", "online", true);
      Publish(base + "line", "ok", true);
      for (int i = 1; i <= 16; ++i)
        Publish(base + "input/" + QByteArray::number(i), Input(i, 0), true);
    }
  }
  // Paced: one report per station per second until `stop`.
  long Paced(const std::atomic<bool>& stop) {
    // The gap between two sends over all stations: 200 stations give 5,000,000 ns, so each one's
    // turn comes once a second.
    const auto step = std::chrono::nanoseconds(
        static_cast<std::int64_t>(1e9 / std::max(1, stations_)));
    // One mask per station, bit 0 for input 1, so that every report is a real change of the state
    // published before.
    std::vector<std::uint16_t> bits(static_cast<std::size_t>(stations_), 0);
    auto next = Clock::now();
    long n = 0;
    while (!stop) {
      // Round robin over stations, with the input moving on once a round. With 200 stations, n =
      // 401 is station 1 in round 2, so input 3; after 16 rounds input 1 comes again and flips
      // back to 0.
      const int s = static_cast<int>(n % stations_);
      const int input = static_cast<int>((n / stations_) % 16) + 1;
      std::uint16_t& b = bits[static_cast<std::size_t>(s)];
      b ^= static_cast<std::uint16_t>(1u << (input - 1));
      const int state = (b >> (input - 1)) & 1;
      const QByteArray base = "relay-monitor/" + Id(s) + '/';
      Publish(base + "input/" + QByteArray::number(input), Input(input, state),
              true);
      // The seq is the round plus one, so each station counts 1, 2, 3 without gaps. The event
      // isn't retained, being a moment and not a state.
      Publish(base + "event", Event(s, n / stations_ + 1, input, state), false);
      ++n;
      // Steps from the planned time and not from now, so a late send is made up by the next ones
      // and the average rate holds.
      next += step;
      std::this_thread::sleep_until(next);
    }
    return n;
  }
  // `count` events spread over the stations, as fast as the client takes
  // them; seqs go on from `first` for each station.
  void Burst(long count, long first) {
    // With 16 stations and `first` 1, n = 0 to 15 carry seq 1 and n = 16 to 31 carry seq 2. The
    // state is 1 in all of them; only the number of events matters here.
    for (long n = 0; n < count; ++n) {
      const int s = static_cast<int>(n % stations_);
      const QByteArray base = "relay-monitor/" + Id(s) + '/';
      Publish(base + "event",
              Event(s, first + n / stations_, static_cast<int>(n % 16) + 1, 1),
              false);
    }
  }

 private:
  static QByteArray Input(int input, int state) {
    return R"({"state":)" + QByteArray::number(state) + R"(,"name":"Input )" +
           QByteArray::number(input) +
           R"(","since":"2026-12-31T12:00:00+00:00"})";
  }
  // The id joins station and seq, as "run3:7", so no two events of a run share one.
  // PageLoad::Stream() finds the " sent=" mark in the text and reads the digits after it; a change
  // to the mark has to be made in both places.
  static QByteArray Event(int station, long seq, int input, int state) {
    return R"({"id":"run)" + QByteArray::number(station) + ':' +
           QByteArray::number(seq) + R"(","seq":)" + QByteArray::number(seq) +
           R"(,"kind":"change","time":"2026-12-31T12:00:00.000+00:00","text":"Input )" +
           QByteArray::number(input) +
           (state ? "  Connect." : "  Disconnect.") +
           " sent=" + QByteArray::number(SteadyNs()) +
           R"(","language":"en","input":)" + QByteArray::number(input) +
           R"(,"state":)" + QByteArray::number(state) + "}";
  }
  void Publish(const QByteArray& topic, const QByteArray& payload,
               bool retain) {
    // The 1 is the QoS: the broker acknowledges each message, and those still unacknowledged are
    // what the in-flight limit counts.
    mosquitto_publish(client_, nullptr, topic.constData(),
                      static_cast<int>(payload.size()), payload.constData(), 1,
                      retain);
  }

  int stations_;
  mosquitto* client_ = nullptr;
  bool ok_ = false;
};

// relay-recorder on a configuration of the run's own.
class Recorder {
 public:
  Recorder(const QString& folder, int brokerPort, int pagePort)
      : database_(folder + QStringLiteral("/plant.sqlite")) {
    const QString config = folder + QStringLiteral("/recorder.ini");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the process below reads it.
    std::ofstream(config.toStdString())
        << "[mqtt]\nhost=127.0.0.1\nport=" << brokerPort
        << "\n[recorder]\ndatabase=" << database_.toStdString()
        << "\nclientId=bench-" << pagePort << "\n"
        << (pagePort ? "listen=127.0.0.1:" + std::to_string(pagePort) + "\n"
                     : std::string());
    // One channel for both outputs, so the ready text is found whichever of them it is printed on.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(RELAY_RECORDER),
                   {QStringLiteral("--config"), config});
    process_.waitForStarted(10000);
    // With port 0 the configuration has no `listen` line, so no page is announced and the broker
    // connection is the sign to wait for.
    const QByteArray ready =
        pagePort ? "The page: " : "Connected to the broker";
    QByteArray out;
    const auto until = Clock::now() + std::chrono::seconds(30);
    // Ends on the ready text, after 30 s or when the process exits. The output is gathered in
    // `out`, so a text split over two reads is still found.
    while (!out.contains(ready) && Clock::now() < until &&
           process_.state() == QProcess::Running) {
      process_.waitForReadyRead(200);
      out += process_.readAll();
    }
    ok_ = out.contains(ready);
    if (!ok_) std::fprintf(stderr, "relay-recorder: %s\n", out.constData());
  }
  // Asks the process to end and gives it 30 s to finish its work before killing it.
  ~Recorder() {
    process_.terminate();
    if (!process_.waitForFinished(30000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  bool ok() const { return ok_; }
  // Events in its database now (read by sqlite3 beside it).
  long Stored() const {
    QProcess q;
    q.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), database_,
             QStringLiteral("SELECT count(*) FROM events")});
    q.waitForFinished(10000);
    return q.readAllStandardOutput().trimmed().toLong();
  }

 private:
  QString database_;
  QProcess process_;
  bool ok_ = false;
};

// The page's readers: `streams` clients on the live stream, taking the
// moment each event reached them, and one client asking for the stations
// 20 times a second.
class PageLoad {
 public:
  PageLoad(int port, int streams) {
    for (int i = 0; i < streams; ++i)
      threads_.emplace_back([this, port] { Stream(port); });
    threads_.emplace_back([this, port] { Poll(port); });
  }
  ~PageLoad() { Stop(); }
  void Stop() {
    // The first call does the work and later ones return here, so the destructor may follow an
    // explicit Stop().
    if (stop_.exchange(true)) return;
    {
      // Stopping a client breaks off its blocking Get(), which could otherwise sit out the 60 s
      // read timeout. The lock is released before the joins because each thread takes it to hand
      // over its samples; joining while holding it would deadlock.
      const std::lock_guard lock(mutex_);
      for (httplib::Client* c : clients_) c->stop();
    }
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  // Complete, and free to read without the lock, only after Stop() has joined the threads.
  std::vector<double> arrivalMs, stationsMs;
  long failures = 0;

 private:
  void Stream(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    {
      const std::lock_guard lock(mutex_);
      clients_.push_back(&client);
    }
    std::string pending;
    std::vector<double> mine;
    client.Get("/api/stream", [&](const char* data, std::size_t n) {
      // Taken once per piece received, so events that arrive together share one arrival time.
      const std::int64_t now = SteadyNs();
      // A piece may end in the middle of a line; the rest stays here until its newline comes.
      pending.append(data, n);
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        // The mark counts only if it lies before this line's end, else it belongs to a later line.
        // Six characters skip " sent=", atoll stops at the quote after the digits, and a
        // difference of 5,000,000 ns gives 5 ms.
        const std::size_t at = pending.find(" sent=");
        if (pending.rfind("data: ", 0) == 0 && at < end)
          mine.push_back((now - std::atoll(pending.c_str() + at + 6)) / 1e6);
        pending.erase(0, end + 1);
      }
      return !stop_;
    });
    const std::lock_guard lock(mutex_);
    // Taken off the list under the lock before `client` goes out of scope, so Stop() cannot reach
    // a destroyed client.
    clients_.erase(std::find(clients_.begin(), clients_.end(), &client));
    arrivalMs.insert(arrivalMs.end(), mine.begin(), mine.end());
  }
  void Poll(int port) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    std::vector<double> mine;
    auto next = Clock::now();
    while (!stop_) {
      const auto began = Clock::now();
      const auto r = client.Get("/api/stations");
      // A failed request adds to `failures` and leaves no time among the samples, so the
      // percentiles are of answered requests alone.
      if (r && r->status == 200)
        mine.push_back(Ms(Clock::now() - began));
      else
        ++failures;
      // 50 ms steps make 20 requests a second; after a slow answer the next ones follow without a
      // pause until the plan is caught up.
      next += std::chrono::milliseconds(50);
      std::this_thread::sleep_until(next);
    }
    const std::lock_guard lock(mutex_);
    stationsMs.insert(stationsMs.end(), mine.begin(), mine.end());
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<httplib::Client*> clients_;
  std::vector<std::thread> threads_;
};

// Events a second that the recorder stores of a flood of `count` events
// through a real broker, as relay-recorder wires it (recorder, broker
// client; with `page` also the page's service on its own read connection
// and broker client, and `clients` readers of its stream and API). The
// broker and the recorder hold whatever waits, so the rate is the
// recorder's.
double IngestRate(bool page, long count, int clients) {
  QTemporaryDir folder;
  MosquittoBrokerOptions unbounded;
  // 0 lifts mosquitto's limit on queued messages, beyond which it would drop events and the total
  // would never be reached.
  unbounded.extra = "max_queued_messages 0\n";
  MosquittoBroker broker(folder.path().toStdString(), unbounded);
  if (!broker.running()) return 0;
  const std::string database = (folder.path() + "/plant.sqlite").toStdString();
  recorder::RecorderOptions options;
  options.database = database;
  options.mostPending = std::size_t(count) * 2;
  recorder::Recorder rec(options);
  std::string problem;
  if (!rec.Open(problem)) return 0;
  recorder::BrokerLogin login;
  login.host = QStringLiteral("127.0.0.1");
  login.port = broker.port();
  login.clientId = QStringLiteral("bench-ingest");
  recorder::BrokerClient::Bounds bounds;
  // Room for twice the flood, at 512 bytes an event: a count of 100,000 gives 200,000 messages and
  // 102,400,000 bytes.
  bounds.waitingMessages = std::size_t(count) * 2;
  bounds.waitingBytes = std::size_t(count) * 1024;
  recorder::BrokerClient client(login, QStringLiteral("relay-monitor"), bounds);
  // Connected before Start(), so no message can arrive without a receiver.
  QObject::connect(&client, &recorder::BrokerClient::Received, &rec,
                   &recorder::Recorder::Take);
  if (!client.Start()) return 0;
  const auto connecting = Clock::now();
  while (!client.Connected() && SecondsSince(connecting) < 10) Idle(10);

  // Destroyed in reverse order, also on the early returns: the readers first, then the service,
  // then the history it holds a plain pointer to.
  std::unique_ptr<recorder::StoreHistory> history;
  std::unique_ptr<recorder::WebService> service;
  std::unique_ptr<PageLoad> load;
  if (page) {
    recorder::WebSettings settings;
    settings.listen.host = "127.0.0.1";
    settings.broker.host = QStringLiteral("127.0.0.1");
    settings.broker.port = broker.port();
    history = std::make_unique<recorder::StoreHistory>(database, 2000);
    service = std::make_unique<recorder::WebService>(settings);
    service->SetHistory(history.get());
    if (!service->Start(problem)) return 0;
    load = std::make_unique<PageLoad>(service->Port(), clients);
  }
  constexpr int kStations = 16;
  // Rounded to a whole number per station, at least one: 1,000 events become 62 each, 992 in all.
  // The wait and the rate use this total, not `count`.
  const long each = std::max(1L, count / kStations);
  const std::uint64_t total = std::uint64_t(each) * kStations;
  Stations stations(broker.port(), kStations);
  if (!stations.ok()) return 0;
  const auto start = Clock::now();
  // Published from a thread of its own, so this one can go on with Idle() and watch the count
  // while the flood is sent.
  std::thread flood([&] { stations.Burst(long(total), 1); });
  std::uint64_t last = 0;
  auto still = Clock::now();
  // Gives up after 10 s without a newly stored event, not after 10 s in all, so a slow but moving
  // run is measured to its end.
  while (rec.Stats().stored < total && SecondsSince(still) < 10) {
    Idle(5);
    if (rec.Stats().stored != last) {
      last = rec.Stats().stored;
      still = Clock::now();
    }
  }
  // Read before the joins and the shutdown, which would otherwise count against the rate.
  const double seconds = SecondsSince(start);
  flood.join();
  if (load) load->Stop();
  client.Stop();
  rec.Flush();
  // 0 stands for a failed run, here as in the returns above; RunWeb() then reports a note in place
  // of a ratio.
  if (rec.Stats().stored < total) return 0;
  return double(total) / seconds;
}

}  // namespace

void RunPageLoad(const Options& o, Report& report);

void RunWeb(const Options& o, Report& report) {
  RunPageLoad(o, report);
  const long burst = o.webBurst;
  const double without = IngestRate(false, burst, o.webClients);
  const double with = IngestRate(true, burst, o.webClients);
  // Checked before the division below, which needs a rate above 0.
  if (without <= 0 || with <= 0) {
    report.Note("the ingest runs did not store every event");
    return;
  }
  // For example 50,000 without and 48,000 with give 0.96, which meets the target.
  const double ratio = with / without;
  report.Row(
      "recorder's ingest of " + Num(static_cast<double>(burst)) +
          " events, without / with the page under load",
      Num(without) + " / " + Num(with) + " events/s (" + Num(ratio, 2) + ")",
      ">= 0.95 of without", ratio >= 0.95);
}

void RunPageLoad(const Options& o, Report& report) {
  report.Section("Recorder's page: " + Num(o.webStations) +
                 " stations at one report a second, " + Num(o.webClients) +
                 " clients on the stream, 20 requests a second");
  // The locals below are destroyed in reverse: the stations and the recorder end while the broker
  // still runs, and the folder with the database goes last.
  QTemporaryDir folder;
  MosquittoBroker broker(folder.path().toStdString());
  if (!broker.running()) {
    report.Note("no broker: " + broker.output());
    return;
  }
  const int pagePort = MosquittoBroker::FreePort();
  Recorder recorder(folder.path(), broker.port(), pagePort);
  Stations stations(broker.port(), o.webStations);
  if (!recorder.ok() || !stations.ok()) {
    report.Note("relay-recorder or the stations did not start");
    return;
  }
  stations.Retained();
  // Time for the retained states to be taken in, so that the load starts on a page that knows its
  // stations.
  Idle(2000);
  std::atomic<bool> stop{false};
  // A plain long: the publisher thread writes it once at its end, and it is read only after the
  // join.
  long reports = 0;
  std::thread publisher([&] { reports = stations.Paced(stop); });
  PageLoad load(pagePort, o.webClients);
  Idle(static_cast<int>(o.webSeconds * 1000));
  // The publisher stops first and the readers a second later, so that the last events can still
  // reach the streams and be counted.
  stop = true;
  publisher.join();
  Idle(1000);
  load.Stop();
  report.Row("reports published", Num(static_cast<double>(reports)));
  // Each client should get every event: 12,000 reports with 50 clients make 600,000.
  report.Row("events received on the stream, all clients",
             Num(static_cast<double>(load.arrivalMs.size())) + " of " +
                 Num(static_cast<double>(reports) * o.webClients));
  const double stationsP99 = Percentile(load.stationsMs, 99);
  report.Row(
      "/api/stations, median / p99",
      Num(Percentile(load.stationsMs, 50), 1) + " / " + Num(stationsP99, 1) +
          " ms (" + Num(static_cast<double>(load.stationsMs.size())) +
          " requests, " + Num(static_cast<double>(load.failures)) + " failed)",
      "p99 <= 200 ms", stationsP99 <= 200 && load.failures == 0);
  // The target below also asks for at least one arrival, so a run in which nothing reached the
  // stream does not pass.
  const double arrivalP99 = Percentile(load.arrivalMs, 99);
  report.Row("event published -> on the stream, median / p99",
             Num(Percentile(load.arrivalMs, 50), 1) + " / " +
                 Num(arrivalP99, 1) + " ms",
             "p99 <= 200 ms", !load.arrivalMs.empty() && arrivalP99 <= 200);
}

}  // namespace bench
