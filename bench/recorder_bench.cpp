// The recorder under a plant's load. Ingest through a real Mosquitto broker
// into the recorder's store, against a bare insert loop of the same engine
// with the same schema and settings in the same run; a thousand stations at
// one event a second into the relay-recorder process (its CPU share and
// memory, and every retained state on a broker of default settings); and
// the queries and the bytes per event of a store of ten million events.
#include <fcntl.h>
#include <mosquitto.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef RELAY_BENCH_POSTGRESQL
#include <libpq-fe.h>
#endif

#include "bench/bench.h"
#include "recorder/broker_client.h"
#include "recorder/recorder.h"
#include "recorder/sqlite_store.h"
#include "recorder/store.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/postgres_server.h"

namespace bench {

namespace {

constexpr std::int64_t kT0 = 1798675200000LL;  // 2026-12-31 00:00 UTC
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

std::string StationName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "station-%04d", i);
  return name;
}

// The id joins run and sequence number, so run ee and number 5 give ee:5. The time and the date in
// the text are fixed; nothing measured here depends on them.
QByteArray EventPayload(const std::string& run, std::int64_t seq, int input,
                        int state) {
  return "{\"id\":\"" + QByteArray::fromStdString(run) + ":" +
         QByteArray::number(seq) + "\",\"seq\":" + QByteArray::number(seq) +
         ",\"kind\":\"change\",\"time\":\"2026-12-31T14:05:09.123+02:00\","
         "\"text\":\"NDP" +
         QByteArray::number(input) + (state ? "  Ieslegts." : "  Izslegts.") +
         "  31.12.2026 14:05:09\",\"language\":\"lv\",\"input\":" +
         QByteArray::number(input) + ",\"state\":" + QByteArray::number(state) +
         ",\"name\":\"NDP" + QByteArray::number(input) + "\"}";
}

// Everything follows from the station and the number, so runs can be compared. Number 7 is a
// change of input 8 to state 1; number 50, like each fiftieth, is a save and gets no input, state
// or extra of its own. The two digits added to the run keep its length the same for all stations.
recorder::Event MakeEvent(int station, std::int64_t seq, std::int64_t timeMs) {
  recorder::Event e;
  e.station = StationName(station);
  e.run = "00000000000000" + std::to_string(10 + station % 90);
  e.seq = seq;
  e.timeMs = timeMs;
  e.utcOffsetSeconds = 7200;
  e.kind = seq % 50 == 0 ? "save" : "change";
  if (e.kind == "change") {
    e.input = int(seq % 16) + 1;
    e.state = int(seq % 2);
    e.extra = "{\"name\":\"NDP" + std::to_string(e.input) + "\"}";
  }
  e.language = "lv";
  e.text = "NDP" + std::to_string(e.input) +
           (e.state ? "  Ieslegts." : "  Izslegts.") + "  31.12.2026 14:05:09";
  return e;
}

// A client whose QoS 1 messages are counted as the broker acknowledges
// them, so that it leaves only once the broker has them all.
class CountedClient {
 public:
  // The counter is handed to the library as user data. Its network thread raises it in the
  // callback while the owner reads it, hence the atomic; sent_ is touched by the owner alone.
  explicit CountedClient(int port) {
    mosquitto_lib_init();
    m_ = mosquitto_new(nullptr, true, &acked_);
    mosquitto_publish_callback_set(m_, [](mosquitto*, void* count, int) {
      ++*static_cast<std::atomic<int>*>(count);
    });
    // A thousand messages may await their acknowledgement at once, so the round trip to the broker
    // does not set the pace.
    mosquitto_max_inflight_messages_set(m_, 1000);
    mosquitto_connect(m_, "127.0.0.1", port, 30);
    mosquitto_loop_start(m_);
  }
  // Waits until the acknowledgements match the messages sent, but two minutes at most, so a lost
  // broker cannot hang the benchmark. Ending the scope of a client is therefore the way to know
  // that its messages have arrived.
  ~CountedClient() {
    const auto until = Clock::now() + std::chrono::minutes(2);
    while (acked_ < sent_ && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    mosquitto_disconnect(m_);
    mosquitto_loop_stop(m_, false);
    mosquitto_destroy(m_);
  }
  void Publish(const std::string& topic, const QByteArray& payload,
               bool retain) {
    ++sent_;
    mosquitto_publish(m_, nullptr, topic.c_str(), int(payload.size()),
                      payload.constData(), 1, retain);
  }

 private:
  mosquitto* m_;
  std::atomic<int> acked_{0};
  int sent_ = 0;
};

// Publishers of `stations` stations' events at QoS 1, as fast as the broker
// takes them, on threads of their own.
class Flood {
 public:
  Flood(int port, int clients, int stationsPerClient, int eventsPerStation) {
    // Called before the threads start, because the library's initialisation is not thread-safe.
    mosquitto_lib_init();
    for (int c = 0; c < clients; ++c) {
      // The captures are copies, so a thread keeps its own client number after the loop has moved
      // on. The counter lives on the thread's stack and outlasts the client that points to it.
      threads_.emplace_back([=] {
        std::atomic<int> acked{0};
        mosquitto* m = mosquitto_new(nullptr, true, &acked);
        mosquitto_publish_callback_set(m, [](mosquitto*, void* count, int) {
          ++*static_cast<std::atomic<int>*>(count);
        });
        mosquitto_max_inflight_messages_set(m, 1000);
        // A thread that cannot connect leaves without its events. The total is then not reached,
        // and the waiting callers end by their own time limits.
        if (mosquitto_connect(m, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
          mosquitto_destroy(m);
          return;
        }
        mosquitto_loop_start(m);
        for (int e = 1; e <= eventsPerStation; ++e) {
          for (int s = 0; s < stationsPerClient; ++s) {
            // Clients have separate stations: with 2 stations per client, client 3 sends for 6 and
            // 7. The stations take turns within one event number, so their events reach the broker
            // mixed.
            const int station = c * stationsPerClient + s;
            const std::string topic =
                "plant/" + StationName(station) + "/event";
            const QByteArray payload =
                EventPayload("00000000000000ff", e, e % 16 + 1, e % 2);
            // A message refused for lack of memory is offered again, since the wait below counts
            // on all of them having been sent.
            while (mosquitto_publish(m, nullptr, topic.c_str(),
                                     int(payload.size()), payload.constData(),
                                     1, false) == MOSQ_ERR_NOMEM) {
              std::this_thread::yield();
            }
          }
        }
        // Every event at the broker before the client goes.
        const int sent = eventsPerStation * stationsPerClient;
        const auto until = Clock::now() + std::chrono::minutes(5);
        while (acked < sent && Clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mosquitto_disconnect(m);
        mosquitto_loop_stop(m, false);
        mosquitto_destroy(m);
      });
    }
  }
  // Leaving the scope of a Flood blocks until its threads have finished. A caller that has to keep
  // working during the flood must do so inside the scope.
  ~Flood() {
    for (auto& t : threads_) t.join();
  }

 private:
  std::vector<std::thread> threads_;
};

// Events a second into `database` through the broker and the recorder.
double IngestThroughBroker(const std::string& database, int events,
                           std::string& problem) {
  QTemporaryDir dir;
  // The recorder's session may queue whatever it has not taken yet: the
  // rate is the recorder's, not the broker's queue limit.
  MosquittoBroker broker(dir.path().toStdString(),
                         {"max_queued_messages 0\n", false});
  if (!broker.running()) {
    problem = "no broker: " + broker.output();
    return 0;
  }
  recorder::RecorderOptions options;
  options.prefix = "plant";
  options.database = database;
  // Nothing left out for a replay (no station here answers one): what the
  // recorder has not written yet waits, however much.
  options.mostPending = std::size_t(events) * 2;
  // Twice the number of events leaves room for all of them to wait at once; the limit would
  // otherwise show in the measured rate.
  recorder::Recorder rec(options);
  if (!rec.Open(problem)) return 0;
  recorder::BrokerLogin login;
  login.host = QStringLiteral("127.0.0.1");
  login.port = broker.port();
  login.clientId = QStringLiteral("bench-recorder");
  recorder::BrokerClient::Bounds bounds;
  bounds.waitingMessages = std::size_t(events) * 2;
  // A payload of this benchmark is about 200 bytes, so 1,024 for each event keeps the byte limit
  // out of reach as well.
  bounds.waitingBytes = std::size_t(events) * 1024;
  recorder::BrokerClient client(login, QStringLiteral("plant"), bounds);
  // Connected before Start, so the first message already finds the recorder.
  QObject::connect(&client, &recorder::BrokerClient::Received, &rec,
                   &recorder::Recorder::Take);
  if (!client.Start() ||
      !QTest::qWaitFor([&] { return client.Connected(); }, 10000)) {
    problem = "the recorder did not connect";
    return 0;
  }
  const int clients = 8, perClient = 2;
  // The division drops a remainder: 1,000 events over 16 stations are 62 each, 992 in all. The
  // waiting and the check compare with this total, not with the number asked for.
  const int perStation = events / (clients * perClient);
  const std::uint64_t total = std::uint64_t(perStation) * clients * perClient;
  QElapsedTimer took;
  took.start();
  // Until every event is stored, or nothing more comes for 10 s.
  std::uint64_t last = 0;
  QElapsedTimer still;
  still.start();
  // Runs the event loop on this thread while the flood publishes from others. A rising count
  // restarts the 10 s, so a slow store is waited for and a stalled one is given up.
  auto wait = [&] {
    while (rec.Stats().stored < total && still.elapsed() < 10'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (rec.Stats().stored != last) {
        last = rec.Stats().stored;
        still.restart();
      }
    }
  };
  {
    // The first wait has to be inside the scope, because the end of the flood blocks this thread
    // and no event would be handled meanwhile. The second takes what was still under way after the
    // join, and returns at once if the first one ended in a stall.
    Flood flood(broker.port(), clients, perClient, perStation);
    wait();
  }
  wait();
  const double seconds = took.elapsed() / 1000.0;
  client.Stop();
  rec.Flush();
  // A shortfall is told through the problem, and the rate is still returned for what was stored.
  // The elapsed time then includes the 10 s without progress.
  if (rec.Stats().stored < total)
    problem = std::to_string(rec.Stats().stored) + " of " +
              std::to_string(total) + " stored";
  return double(rec.Stats().stored) / seconds;
}

// The broker alone: a subscriber in a persistent session at QoS 1 that only
// counts, under the same flood. What the recorder cannot be faster than.
double BrokerAlone(int events) {
  QTemporaryDir dir;
  MosquittoBroker broker(dir.path().toStdString(),
                         {"max_queued_messages 0\n", false});
  if (!broker.running()) return 0;
  std::atomic<std::uint64_t> got{0};
  // A session that persists needs a fixed name. The callback runs on the library's network thread,
  // so the count is atomic and the loops below can sleep instead of running an event loop.
  mosquitto* m = mosquitto_new("bench-counter", false, &got);
  mosquitto_message_callback_set(
      m, [](mosquitto*, void* count, const mosquitto_message*) {
        ++*static_cast<std::atomic<std::uint64_t>*>(count);
      });
  mosquitto_connect(m, "127.0.0.1", broker.port(), 30);
  mosquitto_subscribe(m, nullptr, "plant/+/event", 1);
  mosquitto_loop_start(m);
  // An event published before the subscription holds would not be delivered, and the count would
  // then stay below the total until the two minutes are over.
  QTest::qWait(300);  // the subscription in place
  const int clients = 8, perClient = 2;
  const int perStation = events / (clients * perClient);
  const std::uint64_t total = std::uint64_t(perStation) * clients * perClient;
  QElapsedTimer took;
  took.start();
  {
    Flood flood(broker.port(), clients, perClient, perStation);
    while (got < total && took.elapsed() < 120'000)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  while (got < total && took.elapsed() < 120'000)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double rate = double(got) / (took.elapsed() / 1000.0);
  mosquitto_disconnect(m);
  mosquitto_loop_stop(m, false);
  mosquitto_destroy(m);
  return rate;
}

// A bare sqlite3 loop on the same schema and settings: one prepared insert,
// a commit every 100 ms.
double BareSqlite(const std::string& file, int events) {
  // Opening creates the file and its tables, and reset closes it again before the bare connection
  // opens it.
  recorder::OpenStore(file).reset();  // the schema, WAL
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  // Synchronous mode and cache size belong to a connection and are set here again; the negative
  // size is in KiB, so 64 MiB. The three rows with id 1 are the ones the insert below names by
  // number.
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               " PRAGMA cache_size=-65536;"
               " INSERT INTO stations(id, name) VALUES(1, 'bare');"
               " INSERT INTO runs(id, station, name) VALUES(1, 1, 'r');"
               " INSERT INTO kinds(id, name) VALUES(1, 'change');",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  // Prepared once, so the loop pays for binding and stepping but not for parsing. Run, station,
  // kind, offset and language are constants; the six parameters are what differs between events.
  sqlite3_prepare_v2(db,
                     "INSERT INTO events(run, seq, station, time, utc_offset,"
                     " kind, input, state, language, text, extra)"
                     " VALUES(1,?1,1,?2,7200,1,?3,?4,'lv',?5,?6)"
                     " ON CONFLICT DO NOTHING",
                     -1, &s, nullptr);
  QElapsedTimer took, sinceCommit;
  took.start();
  sinceCommit.start();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i <= events; ++i) {
    const recorder::Event e = MakeEvent(1, i, kT0 + i);
    sqlite3_bind_int64(s, 1, i);
    sqlite3_bind_int64(s, 2, e.timeMs);
    sqlite3_bind_int(s, 3, e.input);
    sqlite3_bind_int(s, 4, e.state);
    // SQLITE_STATIC makes no copy of the text. The event has to live until the step is done, which
    // it does to the end of the loop's body.
    sqlite3_bind_text(s, 5, e.text.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 6, e.extra.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(s);
    sqlite3_reset(s);
    // The commit opens the next transaction in the same call, so no insert falls outside one and
    // pays for a commit of its own.
    if (sinceCommit.elapsed() >= 100) {
      sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
      sinceCommit.restart();
    }
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double seconds = took.elapsed() / 1000.0;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return events / seconds;
}

#ifdef RELAY_BENCH_POSTGRESQL
// A bare libpq loop: inserts of 500 rows each, a commit every 100 ms.
double BareLibpq(const std::string& connection, int events) {
  recorder::OpenStore(connection).reset();  // the schema
  PGconn* c = PQconnectdb(connection.c_str());
  // The ingest through the broker uses the same database afterwards, and these rows and the events
  // of this loop stay in it.
  PQclear(PQexec(c,
                 "INSERT INTO stations(id, name) VALUES(100000, 'bare');"
                 " INSERT INTO runs(id, station, name) VALUES(100000, 100000,"
                 " 'r'); INSERT INTO kinds(id, name) VALUES(1000, 'bare')"));
  QElapsedTimer took, sinceCommit;
  took.start();
  sinceCommit.start();
  PQclear(PQexec(c, "BEGIN"));
  for (int at = 1; at <= events; at += 500) {
    std::string sql =
        "INSERT INTO events(run, seq, station, time, utc_offset, kind, input,"
        " state, language, text, extra) VALUES";
    // With 1,200 events the statements hold 500, 500 and 200 rows. A comma goes before all rows
    // but the first.
    for (int i = at; i < at + 500 && i <= events; ++i) {
      const recorder::Event e = MakeEvent(1, i, kT0 + i);
      if (i != at) sql += ',';
      // The texts go into the statement unescaped, which holds because MakeEvent puts no single
      // quote in them. A change to its texts has to keep that.
      sql += "(100000," + std::to_string(i) + ",100000," +
             std::to_string(e.timeMs) + ",7200,1000," +
             std::to_string(e.input) + "," + std::to_string(e.state) +
             ",'lv','" + e.text + "','" + e.extra + "')";
    }
    sql += " ON CONFLICT DO NOTHING";
    PQclear(PQexec(c, sql.c_str()));
    if (sinceCommit.elapsed() >= 100) {
      PQclear(PQexec(c, "COMMIT"));
      PQclear(PQexec(c, "BEGIN"));
      sinceCommit.restart();
    }
  }
  PQclear(PQexec(c, "COMMIT"));
  const double seconds = took.elapsed() / 1000.0;
  PQfinish(c);
  return events / seconds;
}
#endif

// CPU time and peak memory of another process, the latter in bytes.
struct ProcessFigures {
  double cpuSeconds = 0;
  std::size_t peakRss = 0;
};
// Reads the figures from /proc, so the process must still be running; for one that has gone, both
// stay 0.
ProcessFigures Figures(qint64 pid) {
  ProcessFigures f;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The program's name stands in parentheses and may itself hold spaces or a parenthesis, so the
  // fields are counted from the last one. Two characters on begins field 3; user and system time
  // are fields 14 and 15.
  const auto close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    // The times are in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
    f.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The kernel gives this peak in kB: 51200 kB become 52,428,800 bytes. The number conversion
    // skips the blanks before it and stops at the unit.
    if (line.rfind("VmHWM:", 0) == 0)
      f.peakRss = std::stoull(line.substr(6)) * 1024;
  }
  return f;
}

// Retains the states first, then starts the recorder process, waits for its store to hold them,
// and only then measures it under one event a second from each station. The store is watched from
// outside, through a read-only connection.
void RunManyStations(const Options& options, Report& report) {
  report.Section("Recorder: 1,000 stations at one event a second");
  QTemporaryDir dir;
  MosquittoBroker broker(dir.path().toStdString());  // default settings
  if (!broker.running()) return report.Note("no broker: " + broker.output());
  const int stations = options.recorderStations;
  // Every station's retained states first: 17 each.
  {
    // The end of this scope waits for the acknowledgements, so the broker holds the states before
    // the recorder subscribes. It then receives them as one burst, which is what the default queue
    // limit is tested with.
    CountedClient m(broker.port());
    for (int s = 0; s < stations; ++s) {
      const std::string base = "plant/" + StationName(s) + "/";
      m.Publish(base + "status", "online", true);
      for (int i = 1; i <= 16; ++i) {
        m.Publish(base + "input/" + std::to_string(i),
                  "{\"state\":" + QByteArray::number(i % 2) + ",\"name\":\"in" +
                      QByteArray::number(i) +
                      "\",\"since\":\"2026-12-31T12:00:00+00:00\"}",
                  true);
      }
    }
  }
  const std::string database = dir.path().toStdString() + "/plant.sqlite";
  const std::string config = dir.path().toStdString() + "/recorder.ini";
  // The stream is a temporary: the file is closed at the end of the statement, before the recorder
  // is told to read it.
  std::ofstream(config) << "[mqtt]\nhost=127.0.0.1\nport=" << broker.port()
                        << "\nprefix=plant\n[recorder]\ndatabase=" << database
                        << "\nclientId=bench-many\n";
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(QStringLiteral(RELAY_RECORDER),
                {QStringLiteral("--config"), QString::fromStdString(config)});
  if (!process.waitForStarted(10000)) return report.Note("no relay-recorder");
  // The retained states are all there once the store holds them.
  auto states = [&] {
    // The recorder may not have created the store yet. An error in opening or reading therefore
    // counts as no states, and the loop below asks again.
    try {
      recorder::OpenOptions ro;
      ro.readOnly = true;
      auto store = recorder::OpenStore(database, ro);
      std::size_t n = 0;
      store->StateHistory({}, [&](const recorder::StateChange&) { ++n; });
      return n;
    } catch (const recorder::StoreError&) {
      return std::size_t(0);
    }
  };
  const std::size_t expectedStates = std::size_t(stations) * 17;
  QElapsedTimer waited;
  waited.start();
  while (states() < expectedStates && waited.elapsed() < 60'000)
    QTest::qWait(200);
  const std::size_t gotStates = states();
  report.Row("retained states stored (default broker)",
             Num(double(gotStates)) + " of " + Num(double(expectedStates)),
             "all", gotStates == expectedStates);

  // One event a second per station, spread over the second.
  const ProcessFigures before = Figures(process.processId());
  QElapsedTimer wall;
  wall.start();
  std::atomic<bool> stop{false};
  std::thread publisher([&] {
    CountedClient m(broker.port());
    const auto start = Clock::now();
    for (int second = 0; second < int(options.recorderSeconds) && !stop;
         ++second) {
      for (int s = 0; s < stations; ++s) {
        // A time on a fixed schedule: with 1,000 stations, station 250 in second 3 is due 3.25 s
        // after the start. Lateness does not add up from one event to the next.
        const auto due =
            start + std::chrono::microseconds((second * 1'000'000LL) +
                                              s * 1'000'000LL / stations);
        std::this_thread::sleep_until(due);
        m.Publish("plant/" + StationName(s) + "/event",
                  EventPayload("00000000000000ee", second + 1, s % 16 + 1,
                               second % 2),
                  false);
      }
    }
  });
  while (wall.elapsed() < qint64(options.recorderSeconds * 1000))
    QTest::qWait(100);
  // Ends the publisher if it is behind its schedule. The join also waits for its client to have
  // its acknowledgements.
  stop = true;
  publisher.join();
  // Read before the process is ended, as its entries in /proc go with it. The wall time is read
  // after the join too, so both span the same work: 1.5 s of CPU in 30 s is 5 %.
  const ProcessFigures after = Figures(process.processId());
  const double seconds = wall.elapsed() / 1000.0;
  const double share = (after.cpuSeconds - before.cpuSeconds) / seconds * 100;
  process.terminate();
  process.waitForFinished(30000);
  report.Row("relay-recorder CPU (of one core)", Num(share, 1) + " %");
  report.Row("relay-recorder peak RSS",
             Num(after.peakRss / 1048576.0, 1) + " MB", "<= 50 MB",
             after.peakRss <= 50u * 1048576);
}

void RunTenMillion(const Options& options, Report& report) {
  const int events = options.recorderEvents;
  report.Section("Recorder: a store of " + Num(events) + " events (SQLite)");
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/plant.sqlite";
  const int stations = 1000;
  const int perStation = events / stations;
  // 400 days (the days kept by default) of every station's events, written
  // as the recorder writes them.
  const std::int64_t spacing = 400 * kDayMs / std::max(1, perStation);
  QElapsedTimer took;
  took.start();
  {
    auto store = recorder::OpenStore(file);
    recorder::Batch batch;
    // The outer loop goes through time and the inner one through the stations, 1 ms apart, so
    // events come as from a running plant and not station by station. The size is tested after a
    // full round, which makes a batch 20 rounds of 1,000.
    for (int i = 0; i < perStation; ++i) {
      for (int s = 0; s < stations; ++s)
        batch.events.push_back(MakeEvent(s, i + 1, kT0 + i * spacing + s));
      if (batch.events.size() >= 20'000) {
        store->Write(batch);
        batch = {};
      }
    }
    // Writes the rest that did not fill a batch. The store closes at the end of this block, before
    // the file is measured.
    store->Write(batch);
  }
  report.Row("stored through the store's writer",
             Num(perStation * double(stations) / (took.elapsed() / 1000.0)) +
                 " events/s");
  {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Moves what is still in the write-ahead log into the main file, so that the file's size
    // counts all events.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  }
  std::error_code error;
  const double bytes = double(std::filesystem::file_size(file, error));
  const double perEvent = bytes / (double(perStation) * stations);
  report.Row("bytes per stored event, indexes included", Num(perEvent, 1),
             "<= 150", perEvent <= 150);

  auto cold = [&] {
    // The file out of the system's page cache, and a new connection.
    const int fd = ::open(file.c_str(), O_RDONLY);
    // Dropping from the cache passes over pages not yet written, so the data is synced first. The
    // new connection matters too, because SQLite keeps a page cache of its own in each.
    if (fd >= 0) {
      ::fdatasync(fd);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
    recorder::OpenOptions ro;
    ro.readOnly = true;
    return recorder::OpenStore(file, ro);
  };
  {
    auto store = cold();
    recorder::HistoryQuery q;
    // A station and a day from the middle of the store. With ten million events that day holds 25
    // of the station's. The timer starts after the store is open, so the figure is the query with
    // its reading from disk.
    q.station = StationName(stations / 2);
    q.fromMs = kT0 + 200 * kDayMs;
    q.toMs = q.fromMs.value() + kDayMs;
    std::size_t n = 0;
    QElapsedTimer t;
    t.start();
    store->History(q, [&](const recorder::Event&) { ++n; });
    const double ms = t.nsecsElapsed() / 1e6;
    report.Row("one station's day (" + Num(double(n)) + " events), cold",
               Num(ms, 1) + " ms", "<= 50 ms", ms <= 50);
  }
  {
    auto store = cold();
    recorder::HistoryQuery q;
    // No station is named, so the hour is searched across the plant. With ten million events two
    // rounds of 1,000 stations begin in it, 57.6 minutes apart, about 2,000 changes.
    q.kind = "change";
    q.fromMs = kT0 + 200 * kDayMs;
    q.toMs = q.fromMs.value() + 3600 * 1000;
    std::size_t n = 0;
    QElapsedTimer t;
    t.start();
    store->History(q, [&](const recorder::Event&) { ++n; });
    const double ms = t.nsecsElapsed() / 1e6;
    report.Row(
        "the plant's input changes of one hour (" + Num(double(n)) + "), cold",
        Num(ms, 1) + " ms", "<= 50 ms", ms <= 50);
  }
}

}  // namespace

void RunRecorder(const Options& options, Report& report) {
  report.Section("Recorder: ingest through a real broker, SQLite");
  {
    QTemporaryDir dir;
    std::string problem;
    const int events = options.recorderIngest;
    // Both loops write to the same folder with the same number of events, so the disk weighs on
    // both alike. The ratio is what is judged: 60,000 through the broker against 100,000 bare is
    // 0.6 and passes.
    const double bare =
        BareSqlite(dir.path().toStdString() + "/bare.sqlite", events);
    const double through = IngestThroughBroker(
        dir.path().toStdString() + "/plant.sqlite", events, problem);
    if (!problem.empty()) report.Note(problem);
    report.Row("bare sqlite3 insert loop, commit every 100 ms",
               Num(bare) + " events/s");
    report.Row("relay-recorder through the broker", Num(through) + " events/s");
    report.Row("through the broker / bare loop", Num(through / bare, 2),
               ">= 0.5", through / bare >= 0.5);
    report.Row("the broker alone: a subscriber that only counts",
               Num(BrokerAlone(events)) + " events/s");
  }
#ifdef RELAY_BENCH_POSTGRESQL
  report.Section("Recorder: ingest through a real broker, PostgreSQL");
  if (!PostgresInstalled()) {
    report.Note("PostgreSQL 15 is not installed: scripts/setup installs it");
  } else {
    QTemporaryDir dir;
    PostgresServer server(dir.path().toStdString());
    if (!server.started()) {
      report.Note("no PostgreSQL: " + server.output());
    } else {
      std::string problem;
      const int events = options.recorderIngest;
      const double bare = BareLibpq(server.connection(), events);
      const double through =
          IngestThroughBroker(server.connection(), events, problem);
      if (!problem.empty()) report.Note(problem);
      report.Row("bare libpq loop, 500-row inserts", Num(bare) + " events/s");
      report.Row("relay-recorder through the broker",
                 Num(through) + " events/s");
      report.Row("through the broker / bare loop", Num(through / bare, 2),
                 ">= 0.5", through / bare >= 0.5);
      report.Note("the test server runs with fsync off");
    }
  }
#endif
  // These two use folders of their own and nothing from the ingest above, so their order is free.
  RunManyStations(options, report);
  RunTenMillion(options, report);
}

}  // namespace bench
