// The recording engine: messages from the broker into the store, each
// event once. It tracks every run's progress, asks stations to replay what
// is missing (after a restart, a gap seen live, a new or damaged database),
// deletes what is older than the days kept, in short batches, and puts a
// damaged SQLite file aside for a new one.
//
// It talks to the broker only through its Ask signal, so it runs the same
// over a real client and in a test.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "i18n/texts.h"
#include "recorder/broker_client.h"
#include "recorder/message_reader.h"
#include "recorder/run_progress.h"
#include "recorder/store.h"

namespace recorder {

struct RecorderOptions {
  QByteArray prefix = "relay-monitor";
  std::string database;
  int keepDays = 400;
  std::size_t maxStations = 10'000;
  // New runs a station may start at once, and per hour after that: a
  // station starts one per process start.
  int runBurst = 1000;
  int runsPerHour = 60;
  std::chrono::milliseconds flushEvery{50};
  std::chrono::milliseconds firstAsk{3000};  // a gap seen live, first ask
  std::chrono::milliseconds lastAsk{600'000};
  int mostAsks = 10;                  // then the gap is only listed
  std::size_t mostPending = 200'000;  // events waiting for the database
  ReaderLimits limits;
  i18n::Language language = i18n::lgEnglish;  // of what it says
};

struct RecorderStats {
  std::uint64_t received = 0;
  std::uint64_t stored = 0;
  std::uint64_t duplicates = 0;
  std::uint64_t states = 0;
  std::uint64_t asks = 0;
  std::uint64_t retentionDeleted = 0;
  std::uint64_t damagedDatabases = 0;
  std::size_t openGaps = 0;
  std::size_t pending = 0;
  std::size_t stations = 0;
  RefusalCounts refused{};
  // How long the database's writes took: counts at or below each bound
  // of kWriteSeconds (cumulative, as Prometheus keeps a histogram).
  std::array<std::uint64_t, 8> writeBuckets{};
  std::uint64_t writes = 0;
  double writeSeconds = 0;
  static constexpr std::array<double, 8> kWriteSeconds = {
      0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 1.0};
};

class Recorder : public QObject {
  Q_OBJECT

 public:
  explicit Recorder(RecorderOptions options, QObject* parent = nullptr);
  ~Recorder() override;

  // Opens the database, putting a damaged SQLite file aside first. False
  // with `problem` when it cannot be used.
  bool Open(std::string& problem);

  // What the broker delivered, in order.
  void Take(const std::vector<Message>& batch);
  // The broker is there (again): ask every station for what may have been
  // missed while the recorder or the broker was away.
  void Connected();
  void Disconnected();
  // Writes what waits; called by its own timer, and before a stop.
  void Flush();

  RecorderStats Stats() const;
  Store* store() { return store_.get(); }

 signals:
  // A replay request to publish: topic and JSON payload.
  void Ask(const QByteArray& topic, const QByteArray& payload);
  // A line for the service's log (damage, database errors).
  void Say(const QString& line);

 private:
  struct RunState {
    RunProgress progress;
    int asks = 0;
    std::int64_t nextAskMs = 0;  // 0: nothing to ask
    std::int64_t askedAt = 0;    // contiguous when last asked
    std::int64_t usedMs = 0;
  };
  struct StationState {
    double runTokens = 0;
    std::int64_t tokensAtMs = 0;
    bool fullReplayAsked = false;
    // Asks left for the newest run's tail, and when the next is due: a
    // station back online may hold events no later event will reveal.
    int tailAsks = 0;
    std::int64_t tailAskMs = 0;
  };
  using RunKey = std::pair<std::string, std::string>;

  void TakeEvent(Event&& event);
  void TakeState(StateChange&& state);
  StationState* Admit(const std::string& station);
  RunState& Run(const RunKey& key);
  void LoadRuns();
  void AskGaps();
  void AskFullReplay(const std::string& station);
  void AskTail(const std::string& station);
  void AskFrom(const std::string& station, const std::string& run,
               std::int64_t from, std::int64_t to);
  void CheckFile();
  void Damaged(const std::string& why);
  void RetentionStep();
  void Refuse(Refusal why) { ++stats_.refused[int(why)]; }
  std::int64_t NowMs() const;

  RecorderOptions options_;
  std::unique_ptr<Store> store_;
  bool sqlite_ = false;
  bool connected_ = false;
  std::unordered_map<std::string, StationState> stations_;
  std::map<RunKey, RunState> runs_;
  struct Latest {
    std::string run;
    std::int64_t timeMs = 0;  // its newest event's
  };
  std::map<std::string, Latest> latestRun_;  // per station
  std::map<std::pair<std::string, std::string>, std::string> lastStates_;
  Batch pending_;
  RecorderStats stats_;
  QTimer flushTimer_, askTimer_, checkTimer_, retentionTimer_;
  std::size_t retentionBatch_ = 2000;
  bool storeFailing_ = false;
};

}  // namespace recorder
