#include "recorder/recorder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "i18n/format.h"
#include "i18n/recorder_texts.h"
#include "recorder/sqlite_store.h"

namespace recorder {

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
constexpr int kAsksPerTick = 200;
constexpr std::int64_t kQuietTailMs = 3000;
// A retention step holds the writer at most about this long.
constexpr qint64 kRetentionStepMs = 50;

std::int64_t LostCount(const std::string& extra) {
  const std::size_t at = extra.find("\"lost\":");
  if (at == std::string::npos) return 0;
  const long long n = std::strtoll(extra.c_str() + at + 7, nullptr, 10);
  return n > 0 ? n : 0;
}

// The name a damaged file is kept under, beside it: never one that exists.
std::string AsideName(const std::string& file) {
  const std::string stamp =
      QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss").toStdString();
  std::string name = file + ".damaged-" + stamp;
  for (int n = 2;
       std::filesystem::exists(name) || std::filesystem::exists(name + "-wal");
       ++n) {
    name = file + ".damaged-" + stamp + "-" + std::to_string(n);
  }
  return name;
}

}  // namespace

Recorder::Recorder(RecorderOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(options_.flushEvery);
  connect(&flushTimer_, &QTimer::timeout, this, &Recorder::Flush);
  askTimer_.setInterval(1000);
  connect(&askTimer_, &QTimer::timeout, this, &Recorder::AskGaps);
  checkTimer_.setInterval(2000);
  connect(&checkTimer_, &QTimer::timeout, this, &Recorder::CheckFile);
  retentionTimer_.setInterval(3600 * 1000);
  connect(&retentionTimer_, &QTimer::timeout, this, &Recorder::RetentionStep);
}

Recorder::~Recorder() = default;

std::int64_t Recorder::NowMs() const {
  return QDateTime::currentMSecsSinceEpoch();
}

bool Recorder::Open(std::string& problem) {
  sqlite_ = !IsPostgresDatabase(options_.database);
  try {
    if (sqlite_ && std::filesystem::exists(options_.database)) {
      const std::string found = QuickCheck(options_.database);
      if (!found.empty()) {
        Damaged(found);
        if (!store_) {
          problem = options_.database;
          return false;
        }
      }
    }
    if (!store_) {
      try {
        store_ = OpenStore(options_.database);
      } catch (const StoreError& e) {
        if (!sqlite_ || !e.damaged()) throw;
        Damaged(e.what());
        if (!store_) throw;
      }
    }
    LoadRuns();
  } catch (const StoreError& e) {
    problem = e.what();
    store_.reset();
    return false;
  }
  askTimer_.start();
  if (sqlite_) checkTimer_.start();
  retentionTimer_.start();
  QTimer::singleShot(10'000, this, &Recorder::RetentionStep);
  return true;
}

void Recorder::LoadRuns() {
  runs_.clear();
  latestRun_.clear();
  for (const std::string& name : store_->Stations()) {
    StationState& s = stations_[name];
    s.runTokens = options_.runBurst;
    s.tokensAtMs = NowMs();
    s.fullReplayAsked = true;  // its history is here already
  }
  for (const RunRecord& r : store_->OpenRuns()) {
    RunState& run = runs_[{r.station, r.run}];
    run.progress = RunProgress(r.contiguous);
    for (const SeqRange& held : store_->Held(r.station, r.run, r.contiguous))
      run.progress.Add(held);
    if (r.latest) latestRun_[r.station] = {r.run, 0};
    if (!run.progress.complete()) run.nextAskMs = NowMs();
  }
  lastStates_.clear();
  for (const StateChange& s : store_->LastStates())
    lastStates_[{s.station, s.topic}] = s.value;
}

Recorder::StationState* Recorder::Admit(const std::string& station) {
  auto it = stations_.find(station);
  if (it != stations_.end()) return &it->second;
  if (stations_.size() >= options_.maxStations) return nullptr;
  StationState& s = stations_[station];
  s.runTokens = options_.runBurst;
  s.tokensAtMs = NowMs();
  return &s;
}

Recorder::RunState& Recorder::Run(const RunKey& key) {
  auto it = runs_.find(key);
  if (it != runs_.end()) return it->second;
  RunState& run = runs_[key];
  // A run this process has not seen may be in the database already (an
  // older run replayed, a restart).
  if (store_) {
    try {
      for (const SeqRange& held : store_->Held(key.first, key.second, 0))
        run.progress.Add(held);
    } catch (const StoreError&) {
      // The next write says what is wrong.
    }
  }
  return run;
}

void Recorder::Take(const std::vector<Message>& batch) {
  const std::int64_t now = NowMs();
  for (const Message& m : batch) {
    ++stats_.received;
    ReadResult r = ReadMessage(options_.prefix, m.topic, m.payload, m.tooLarge,
                               now, options_.limits);
    switch (r.type) {
      case ReadResult::kEvent:
        TakeEvent(std::move(r.event));
        break;
      case ReadResult::kState:
        TakeState(std::move(r.state));
        break;
      case ReadResult::kRefused:
        Refuse(r.refusal);
        break;
      case ReadResult::kIgnored:
        break;
    }
  }
  if ((!pending_.events.empty() || !pending_.states.empty()) &&
      !flushTimer_.isActive())
    flushTimer_.start();
}

void Recorder::TakeEvent(Event&& event) {
  StationState* station = Admit(event.station);
  if (!station) return Refuse(Refusal::kTooManyStations);
  if (pending_.events.size() >= options_.mostPending)
    return Refuse(Refusal::kBacklogFull);
  RunKey key{event.station, event.run};
  if (runs_.find(key) == runs_.end()) {
    const std::int64_t now = NowMs();
    station->runTokens = std::min<double>(
        options_.runBurst,
        station->runTokens + double(now - station->tokensAtMs) *
                                 options_.runsPerHour / 3'600'000.0);
    station->tokensAtMs = now;
    if (station->runTokens < 1) return Refuse(Refusal::kTooManyRuns);
    station->runTokens -= 1;
    Run(key);
  }
  RunState& run = runs_[key];
  run.usedMs = NowMs();
  // Once the station has been quiet a moment, its newest run's tail is
  // asked for: events the broker dropped at the end of a burst have no later
  // event to show their gap. A station that keeps sending is never asked.
  station->tailAsks = std::max(station->tailAsks, 1);
  station->tailAskMs = std::max(station->tailAskMs, run.usedMs + kQuietTailMs);
  // The newest run is the one whose events are the newest: an older run
  // replayed does not take its place.
  Latest& latest = latestRun_[event.station];
  if (latest.run.empty() || event.timeMs >= latest.timeMs)
    latest = {event.run, event.timeMs};
  pending_.events.push_back(std::move(event));
}

void Recorder::TakeState(StateChange&& state) {
  StationState* station = Admit(state.station);
  if (!station) return Refuse(Refusal::kTooManyStations);
  std::string& last = lastStates_[{state.station, state.topic}];
  // A retained state comes again at every subscription: only a change
  // is a change.
  if (last == state.value) return;
  last = state.value;
  if (state.topic == "status" && state.value == "online") {
    // Now, and once more a little later, in case the station subscribes
    // to its requests only after saying it is online.
    station->tailAsks = 2;
    station->tailAskMs = NowMs();
  }
  ++stats_.states;
  pending_.states.push_back(std::move(state));
}

void Recorder::Flush() {
  if (pending_.events.empty() && pending_.states.empty()) return;
  if (!store_) {
    try {
      store_ = OpenStore(options_.database);
      LoadRuns();
    } catch (const StoreError& e) {
      store_.reset();
      if (!storeFailing_)
        emit Say(QString::fromStdString(i18n::FormatText(
            i18n::RecorderStoreFailingFormat[options_.language], {e.what()})));
      storeFailing_ = true;
      flushTimer_.start(1000);
      return;
    }
  }
  // The runs' progress as it will be once the batch is in, written in the
  // same transaction; taken over only when the write succeeds.
  std::map<RunKey, RunProgress> after;
  for (const Event& e : pending_.events) {
    RunKey key{e.station, e.run};
    auto it = after.find(key);
    if (it == after.end()) it = after.emplace(key, Run(key).progress).first;
    it->second.Add(e.seq);
    if (e.kind == "overflow") {
      const std::int64_t lost = LostCount(e.extra);
      if (lost > 0 && lost < e.seq) it->second.Add({e.seq - lost, e.seq - 1});
    }
  }
  pending_.progress.clear();
  for (const auto& [key, progress] : after) {
    pending_.progress.push_back(
        {key.first, key.second, progress.contiguous(), progress.highest()});
  }
  WriteResult written;
  try {
    const auto began = std::chrono::steady_clock::now();
    written = store_->Write(pending_);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began)
            .count();
    ++stats_.writes;
    stats_.writeSeconds += took;
    for (std::size_t i = 0; i < stats_.writeBuckets.size(); ++i)
      if (took <= RecorderStats::kWriteSeconds[i]) ++stats_.writeBuckets[i];
  } catch (const StoreError& e) {
    if (sqlite_ && e.damaged()) {
      Damaged(e.what());
      flushTimer_.start(0);
      return;
    }
    if (!storeFailing_)
      emit Say(QString::fromStdString(i18n::FormatText(
          i18n::RecorderStoreFailingFormat[options_.language], {e.what()})));
    storeFailing_ = true;
    flushTimer_.start(1000);
    return;
  }
  if (storeFailing_) {
    emit Say(QString::fromUtf8(
        i18n::RecorderStoreBackText[options_.language].data()));
    storeFailing_ = false;
  }
  stats_.stored += written.stored;
  stats_.duplicates += written.duplicates;
  const std::int64_t now = NowMs();
  for (auto& [key, progress] : after) {
    RunState& run = runs_[key];
    run.progress = std::move(progress);
    if (run.progress.complete()) continue;
    // A new gap, or one behind the gap last asked for (that one is
    // filled): asked soon, whatever the wait after earlier asks.
    const std::int64_t soon = now + options_.firstAsk.count();
    if (run.nextAskMs == 0) {
      run.nextAskMs = soon;
    } else if (run.progress.contiguous() > run.askedAt) {
      run.asks = 0;
      run.nextAskMs = std::min(run.nextAskMs, soon);
    }
  }
  pending_ = Batch{};
  for (const std::string& station : written.newStations) AskFullReplay(station);

  // Bounded: complete runs that are no station's newest live in the
  // database only.
  if (runs_.size() > 4 * stations_.size() + 10'000) {
    for (auto it = runs_.begin(); it != runs_.end();) {
      const auto latest = latestRun_.find(it->first.first);
      const bool newest =
          latest != latestRun_.end() && latest->second.run == it->first.second;
      if (it->second.progress.complete() && !newest &&
          now - it->second.usedMs > 60'000)
        it = runs_.erase(it);
      else
        ++it;
    }
  }
}

void Recorder::Connected() {
  connected_ = true;
  const std::int64_t now = NowMs();
  // The newest run of each station from where it is stored on: what a
  // killed recorder had acknowledged but not stored, and what a restarted
  // broker lost, with no later event to show the gap.
  for (const auto& [station, latest] : latestRun_) AskTail(station);
  for (auto& [key, run] : runs_) {
    if (!run.progress.complete()) {
      run.asks = 0;
      run.nextAskMs = now;
    }
  }
  for (auto& [name, station] : stations_) {
    if (!station.fullReplayAsked) AskFullReplay(name);
  }
}

void Recorder::Disconnected() { connected_ = false; }

void Recorder::AskFrom(const std::string& station, const std::string& run,
                       std::int64_t from, std::int64_t to) {
  QJsonObject o;
  o[u"run"] = QString::fromStdString(run);
  o[u"from"] = qint64(from);
  if (to > 0) o[u"to"] = qint64(to);
  ++stats_.asks;
  emit Ask(
      options_.prefix + '/' + QByteArray::fromStdString(station) + "/replay",
      QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void Recorder::AskTail(const std::string& station) {
  const auto latest = latestRun_.find(station);
  if (latest == latestRun_.end()) return;
  const auto it = runs_.find({station, latest->second.run});
  const std::int64_t from =
      it == runs_.end() ? 1 : it->second.progress.contiguous() + 1;
  AskFrom(station, latest->second.run, from, 0);
}

void Recorder::AskFullReplay(const std::string& station) {
  StationState& s = stations_[station];
  if (!connected_) {
    s.fullReplayAsked = false;
    return;
  }
  s.fullReplayAsked = true;
  ++stats_.asks;
  emit Ask(
      options_.prefix + '/' + QByteArray::fromStdString(station) + "/replay",
      "{}");
}

void Recorder::AskGaps() {
  if (!connected_ || !store_) return;
  const std::int64_t now = NowMs();
  int asked = 0;
  for (auto& [name, station] : stations_) {
    if (station.tailAsks <= 0 || station.tailAskMs > now) continue;
    if (asked >= kAsksPerTick) break;
    AskTail(name);
    ++asked;
    --station.tailAsks;
    station.tailAskMs = now + 5000;
  }
  for (auto& [key, run] : runs_) {
    if (asked >= kAsksPerTick) break;
    if (run.nextAskMs == 0 || run.nextAskMs > now) continue;
    if (run.asks > 0) {
      // Another recorder on the same server may have stored them.
      try {
        for (const SeqRange& held :
             store_->Held(key.first, key.second, run.progress.contiguous()))
          run.progress.Add(held);
      } catch (const StoreError&) {
      }
    }
    const std::vector<SeqRange> missing = run.progress.Missing();
    if (missing.empty() || run.asks >= options_.mostAsks) {
      run.nextAskMs = 0;  // filled, or only listed from now on
      continue;
    }
    AskFrom(key.first, key.second, missing.front().first, missing.back().last);
    ++asked;
    ++run.asks;
    run.askedAt = run.progress.contiguous();
    const std::int64_t delay = std::min<std::int64_t>(
        options_.lastAsk.count(), options_.firstAsk.count()
                                      << std::min(run.asks, 20));
    run.nextAskMs = now + delay;
  }
}

void Recorder::CheckFile() {
  if (!store_ || !sqlite_) return;
  if (!LooksLikeSqlite(options_.database))
    Damaged("the file no longer starts as an SQLite database");
}

void Recorder::Damaged(const std::string& why) {
  ++stats_.damagedDatabases;
  store_.reset();
  const std::string file = options_.database;
  const std::string aside = AsideName(file);
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ignored;
    if (std::filesystem::exists(file + suffix, ignored))
      std::filesystem::rename(file + suffix, aside + suffix, ignored);
  }
  emit Say(QString::fromStdString(i18n::FormatText(
      i18n::RecorderDamagedFormat[options_.language],
      {file, why, error ? aside + " (" + error.message() + ")" : aside})));
  if (error) return;  // kept as it is: nothing is written over it
  try {
    store_ = OpenStore(file);
  } catch (const StoreError& e) {
    store_.reset();
    emit Say(QString::fromStdString(i18n::FormatText(
        i18n::RecorderStoreFailingFormat[options_.language], {e.what()})));
    return;
  }
  runs_.clear();
  lastStates_.clear();
  for (auto& [name, station] : stations_) {
    station.fullReplayAsked = false;
    AskFullReplay(name);
  }
}

void Recorder::RetentionStep() {
  if (!store_) return;
  const std::int64_t before = NowMs() - options_.keepDays * kDayMs;
  QElapsedTimer took;
  took.start();
  std::size_t deleted = 0;
  try {
    deleted = store_->DeleteOlderThan(before, retentionBatch_);
  } catch (const StoreError& e) {
    if (sqlite_ && e.damaged()) Damaged(e.what());
    return;
  }
  const qint64 ms = took.elapsed();
  stats_.retentionDeleted += deleted;
  const bool more = deleted >= retentionBatch_;
  // The batch follows what the database manages within the step's time.
  if (ms > kRetentionStepMs)
    retentionBatch_ = std::max<std::size_t>(100, retentionBatch_ / 2);
  else if (more && ms < kRetentionStepMs / 3)
    retentionBatch_ = std::min<std::size_t>(100'000, retentionBatch_ * 2);
  // Events go on being written between the steps.
  if (more) QTimer::singleShot(10, this, &Recorder::RetentionStep);
}

RecorderStats Recorder::Stats() const {
  RecorderStats s = stats_;
  s.pending = pending_.events.size();
  s.stations = stations_.size();
  s.openGaps = 0;
  for (const auto& [key, run] : runs_)
    if (!run.progress.complete()) ++s.openGaps;
  return s;
}

}  // namespace recorder
