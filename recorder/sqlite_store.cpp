/*
 * Keeps events, state changes and the progress of runs in one SQLite file. Opening sets up the
 * connection and makes or checks the schema. Write puts a whole batch into one transaction,
 * turning station, run and kind names into ids that enter the memory caches after the commit; the
 * readers join the ids back to names and rebuild the JSON that Write split. The methods share the
 * cached statements and the connection is opened without SQLite's mutex, so calls on one store
 * must not overlap. SQLite's errors come out as StoreError with a flag for damage.
 */
#include "recorder/sqlite_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>

namespace recorder {

namespace {

// Run in order by CheckSchema on a file that has no schema_version table. An edit here reaches new
// files only: on an existing one CheckSchema looks at the version and alters nothing.
constexpr const char* kSchema[] = {
    "CREATE TABLE schema_version(version INTEGER NOT NULL)",
    "CREATE TABLE stations(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE runs(id INTEGER PRIMARY KEY,"
    " station INTEGER NOT NULL REFERENCES stations(id), name TEXT NOT NULL,"
    " contiguous INTEGER NOT NULL DEFAULT 0,"
    " highest INTEGER NOT NULL DEFAULT 0, UNIQUE(station, name))",
    "CREATE TABLE kinds(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    // Kept in time order, without a rowid: the plant's events of one
    // moment lie together (a new event is written at the end, an hour of
    // the plant is read in one stretch); (run, seq) names each once.
    "CREATE TABLE events(time INTEGER NOT NULL, run INTEGER NOT NULL,"
    " seq INTEGER NOT NULL, station INTEGER NOT NULL,"
    " utc_offset INTEGER NOT NULL, kind INTEGER NOT NULL, input INTEGER,"
    " state INTEGER, name TEXT, language TEXT NOT NULL, text TEXT NOT NULL,"
    " extra TEXT, PRIMARY KEY(time, run, seq), UNIQUE(run, seq))"
    " WITHOUT ROWID",
    "CREATE INDEX events_station_time ON events(station, time)",
    "CREATE INDEX events_kind_time ON events(kind, time)",
    "CREATE TABLE state_changes(station INTEGER NOT NULL,"
    " topic TEXT NOT NULL, time INTEGER NOT NULL, value TEXT NOT NULL)",
    "CREATE INDEX state_changes_station_time ON state_changes(station, time)",
    "CREATE TABLE last_states(station INTEGER NOT NULL, topic TEXT NOT NULL,"
    " time INTEGER NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY(station, topic)) WITHOUT ROWID",
};

bool IsDamage(int rc) {
  // An extended code keeps its primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779
  // & 0xff is 11, SQLITE_CORRUPT.
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The number an overflow event's "lost" field gives, 0 when none.
std::int64_t LostCount(const char* extra) {
  if (!extra) return 0;
  const char* at = std::strstr(extra, "\"lost\":");
  if (!at) return 0;
  // The 7 skips "lost": with its quotes and colon, and strtoll passes over blanks, so {"lost": 12}
  // gives 12. A value that is no number, or is negative, ends as 0.
  const long long n = std::strtoll(at + 7, nullptr, 10);
  return n > 0 ? n : 0;
}

// Owns a statement that is not in prepared_ and finalizes it on every way out of the scope,
// exceptions included. Not copyable, or two owners would finalize the same statement; a null one
// is harmless.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s_); }
  sqlite3_stmt* s_ = nullptr;
};

class SqliteStore final : public Store {
 public:
  SqliteStore(std::string file, const OpenOptions& options)
      : file_(std::move(file)), readOnly_(options.readOnly) {
    const int flags = (readOnly_ ? SQLITE_OPEN_READONLY
                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
      // SQLite usually hands out a connection even when opening fails. The message is copied
      // before the close, since it belongs to that connection.
      const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError(file_ + ": " + why, IsDamage(rc));
    }
    try {
      Configure(options);
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so the connection and
      // any prepared statements are released here.
      Close();
      throw;
    }
  }
  ~SqliteStore() override { Close(); }

 private:
  void Close() {
    // Statements go before the connection: sqlite3_close_v2 would otherwise keep it alive until
    // the last of them is finalized.
    for (auto& [sql, s] : prepared_) sqlite3_finalize(s);
    prepared_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  void Configure(const OpenOptions& options) {
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 10 seconds for another connection's lock before a call fails with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 10000);
    // A negative cache_size is in KiB, not pages, hence the shift by 10. 64 MiB gives 65536; 1 MiB
    // gives 1024 and is raised to the floor of 2048.
    Exec("PRAGMA cache_size=-" + std::to_string(std::max<std::int64_t>(
                                     options.cacheBytes >> 10, 2048)));
    if (readOnly_) {
      Exec("PRAGMA query_only=1");
      CheckSchema(false);
    } else {
      // With a write-ahead log, readers in other connections go on while a batch is written. With
      // synchronous=NORMAL a power cut may lose the latest commits but does not break the file.
      Exec("PRAGMA journal_mode=WAL");
      Exec("PRAGMA synchronous=NORMAL");
      CheckSchema(true);
    }
  }

 public:
  WriteResult Write(const Batch& batch) override {
    WriteResult result;
    // Takes the write lock at once, so waiting for another writer happens here and not halfway
    // through the batch.
    Exec("BEGIN IMMEDIATE");
    try {
      // Ids found or made in this transaction stay apart from the lasting caches: after a rollback
      // an inserted id no longer exists, and a cached one would tie later events to a missing row.
      std::map<std::string, std::int64_t> newStations;
      std::map<std::pair<std::int64_t, std::string>, std::int64_t> newRuns;
      std::map<std::string, std::int64_t> newKinds;
      auto stationId = [&](const std::string& name) {
        return Id(stations_, newStations, name,
                  "SELECT id FROM stations WHERE name=?1",
                  "INSERT INTO stations(name) VALUES(?1)", &result);
      };
      // An extra of {"name":"F50","a":1} is stored as name F50 and extra {"a":1}; with the name
      // alone, the remaining {} becomes NULL. A name that is not text stays in extra. The extra
      // must be empty or valid JSON, because json_type fails on anything else and the whole batch
      // rolls back. A conflict on (run, seq) is skipped even when the time differs.
      sqlite3_stmt* insert = Prepare(
          // A change's relay name in a column of its own, not as JSON in
          // every row; History puts it back.
          "INSERT INTO events(run, seq, station, time, utc_offset, kind,"
          " input, state, name, language, text, extra)"
          " VALUES(?1,?2,?3,?4,?5,?6,?7,?8,"
          " CASE WHEN json_type(?11,'$.name')='text'"
          " THEN json_extract(?11,'$.name') END, ?9, ?10,"
          " CASE WHEN json_type(?11,'$.name')='text'"
          " THEN nullif(json_remove(?11,'$.name'),'{}') ELSE ?11 END)"
          " ON CONFLICT DO NOTHING");
      for (const Event& e : batch.events) {
        const std::int64_t station = stationId(e.station);
        const std::int64_t run = RunId(newRuns, station, e.run);
        const std::int64_t kind =
            Id(kinds_, newKinds, e.kind, "SELECT id FROM kinds WHERE name=?1",
               "INSERT INTO kinds(name) VALUES(?1)", nullptr);
        // All eleven parameters are bound for each event, since Step clears the bindings when the
        // statement is done.
        sqlite3_bind_int64(insert, 1, run);
        sqlite3_bind_int64(insert, 2, e.seq);
        sqlite3_bind_int64(insert, 3, station);
        sqlite3_bind_int64(insert, 4, e.timeMs);
        sqlite3_bind_int(insert, 5, e.utcOffsetSeconds);
        sqlite3_bind_int64(insert, 6, kind);
        // 0 and -1 mean "none" in Event and are kept as NULL; History turns them back.
        if (e.input > 0)
          sqlite3_bind_int(insert, 7, e.input);
        else
          sqlite3_bind_null(insert, 7);
        if (e.state >= 0)
          sqlite3_bind_int(insert, 8, e.state);
        else
          sqlite3_bind_null(insert, 8);
        BindText(insert, 9, e.language);
        BindText(insert, 10, e.text);
        if (e.extra.empty())
          sqlite3_bind_null(insert, 11);
        else
          BindText(insert, 11, e.extra);
        Step(insert);
        // Must follow the insert directly: sqlite3_changes tells of the latest finished write, and
        // it is 0 when the conflict clause skipped the row.
        if (sqlite3_changes(db_) > 0)
          ++result.stored;
        else
          ++result.duplicates;
      }
      sqlite3_stmt* change = Prepare(
          "INSERT INTO state_changes(station, topic, time, value)"
          " VALUES(?1,?2,?3,?4)");
      // The state written last wins, whatever its time, so the order within batch.states matters.
      sqlite3_stmt* last = Prepare(
          "INSERT INTO last_states(station, topic, time, value)"
          " VALUES(?1,?2,?3,?4) ON CONFLICT(station, topic) DO UPDATE SET"
          " time=excluded.time, value=excluded.value");
      for (const StateChange& c : batch.states) {
        const std::int64_t station = stationId(c.station);
        // Both statements number their parameters alike, so one set of binds serves the history
        // and the latest value.
        for (sqlite3_stmt* s : {change, last}) {
          sqlite3_bind_int64(s, 1, station);
          BindText(s, 2, c.topic);
          sqlite3_bind_int64(s, 3, c.timeMs);
          BindText(s, 4, c.value);
          Step(s);
        }
      }
      // max() keeps progress from going back: a late report of contiguous 5 against a stored 9
      // leaves 9. It commits together with the batch's events, so neither is stored without the
      // other.
      sqlite3_stmt* progress = Prepare(
          "UPDATE runs SET contiguous=max(contiguous, ?2),"
          " highest=max(highest, ?3) WHERE id=?1");
      for (const Batch::Progress& p : batch.progress) {
        const std::int64_t run = RunId(newRuns, stationId(p.station), p.run);
        sqlite3_bind_int64(progress, 1, run);
        sqlite3_bind_int64(progress, 2, p.contiguous);
        sqlite3_bind_int64(progress, 3, p.highest);
        Step(progress);
      }
      Exec("COMMIT");
      // The ids are lasting only now that the commit has succeeded.
      stations_.insert(newStations.begin(), newStations.end());
      runs_.insert(newRuns.begin(), newRuns.end());
      kinds_.insert(newKinds.begin(), newKinds.end());
      // Bounded: the ids are in the database, the cache only saves lookups.
      if (runs_.size() > 100'000) runs_.clear();
    } catch (...) {
      // Called directly and not through Exec, whose own exception would replace the one being
      // passed on.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return result;
  }

  std::size_t DeleteOlderThan(std::int64_t beforeMs,
                              std::size_t limit) override {
    // One limit covers both tables: with a limit of 1000 and 700 events of the first kind deleted,
    // 300 are left for the next kinds and then for the state changes. A result below the limit
    // means nothing older than beforeMs remains in either. Rows at exactly beforeMs stay, and runs
    // and last_states are not touched, so progress and latest values outlive the old events.
    std::size_t deleted = 0;
    Exec("BEGIN IMMEDIATE");
    try {
      // Through the (kind, time) and (station, time) indexes: each step
      // reads only what it deletes.
      sqlite3_stmt* ks = Prepare("SELECT id FROM kinds");
      // The ids are read to the end first, so no select on kinds is open while rows are deleted.
      std::vector<std::int64_t> kinds;
      while (Step(ks)) kinds.push_back(sqlite3_column_int64(ks, 0));
      sqlite3_reset(ks);
      sqlite3_stmt* del = Prepare(
          "DELETE FROM events WHERE (time, run, seq) IN (SELECT time, run,"
          " seq FROM events WHERE kind=?1 AND time<?2 LIMIT ?3)");
      for (const std::int64_t kind : kinds) {
        if (deleted >= limit) break;
        sqlite3_bind_int64(del, 1, kind);
        sqlite3_bind_int64(del, 2, beforeMs);
        sqlite3_bind_int64(del, 3, std::int64_t(limit - deleted));
        Step(del);
        deleted += std::size_t(sqlite3_changes(db_));
      }
      sqlite3_stmt* ss = Prepare("SELECT id FROM stations");
      std::vector<std::int64_t> stations;
      while (Step(ss)) stations.push_back(sqlite3_column_int64(ss, 0));
      sqlite3_reset(ss);
      sqlite3_stmt* dels = Prepare(
          "DELETE FROM state_changes WHERE rowid IN (SELECT rowid FROM"
          " state_changes WHERE station=?1 AND time<?2 LIMIT ?3)");
      for (const std::int64_t station : stations) {
        if (deleted >= limit) break;
        sqlite3_bind_int64(dels, 1, station);
        sqlite3_bind_int64(dels, 2, beforeMs);
        sqlite3_bind_int64(dels, 3, std::int64_t(limit - deleted));
        Step(dels);
        deleted += std::size_t(sqlite3_changes(db_));
      }
      Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return deleted;
  }

  std::vector<RunRecord> OpenRuns() override {
    std::vector<RunRecord> runs;
    // Picks the runs that still have something missing and, for each station, its newest run, the
    // one with the highest id, even when complete. The last column marks the newest: an older run
    // at 5 of 9 comes with false, the current one at 12 of 12 with true.
    sqlite3_stmt* s = Prepare(
        "WITH newest AS (SELECT station, max(id) AS id FROM runs"
        " GROUP BY station)"
        " SELECT s.name, r.name, r.contiguous, r.highest,"
        " r.id IN (SELECT id FROM newest)"
        " FROM runs r JOIN stations s ON s.id=r.station"
        " WHERE r.contiguous<r.highest OR r.id IN (SELECT id FROM newest)"
        " ORDER BY r.id");
    while (Step(s)) {
      runs.push_back({Text(s, 0), Text(s, 1), sqlite3_column_int64(s, 2),
                      sqlite3_column_int64(s, 3),
                      sqlite3_column_int(s, 4) != 0});
    }
    sqlite3_reset(s);
    return runs;
  }

  std::vector<SeqRange> Held(const std::string& station, const std::string& run,
                             std::int64_t above) override {
    std::vector<SeqRange> held;
    // An unknown station or run makes the inner select NULL, which equals nothing, so the result
    // is empty.
    sqlite3_stmt* s = Prepare(
        "SELECT e.seq, e.extra, k.name='overflow' FROM events e"
        " JOIN kinds k ON k.id=e.kind WHERE e.run=(SELECT r.id FROM runs r"
        " JOIN stations s ON s.id=r.station WHERE s.name=?1 AND r.name=?2)"
        " AND e.seq>?3 ORDER BY e.seq");
    BindText(s, 1, station);
    BindText(s, 2, run);
    sqlite3_bind_int64(s, 3, above);
    while (Step(s)) {
      const std::int64_t seq = sqlite3_column_int64(s, 0);
      if (sqlite3_column_int(s, 2) != 0) {
        const std::int64_t lost =
            LostCount(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        // An overflow event stands for the seqs lost just before it as well: seq 20 with 5 lost
        // adds 15..19, and the step below extends that to 15..20. Such a range may touch or
        // overlap the one before it, or reach below above; RunProgress::Add copes with both.
        // Requiring lost < seq keeps the first seq at 1 or more.
        if (lost > 0 && lost < seq) held.push_back({seq - lost, seq - 1});
      }
      if (!held.empty() && held.back().last + 1 == seq)
        held.back().last = seq;
      else
        held.push_back({seq, seq});
    }
    sqlite3_reset(s);
    return held;
  }

  std::vector<std::string> Stations() override {
    std::vector<std::string> names;
    sqlite3_stmt* s = Prepare("SELECT name FROM stations ORDER BY name");
    while (Step(s)) names.push_back(Text(s, 0));
    sqlite3_reset(s);
    return names;
  }

  std::vector<StateChange> LastStates() override {
    std::vector<StateChange> states;
    sqlite3_stmt* s = Prepare(
        "SELECT s.name, l.topic, l.time, l.value FROM last_states l"
        " JOIN stations s ON s.id=l.station");
    while (Step(s)) {
      states.push_back(
          {Text(s, 0), Text(s, 1), sqlite3_column_int64(s, 2), Text(s, 3)});
    }
    sqlite3_reset(s);
    return states;
  }

  void History(const HistoryQuery& q,
               const std::function<void(const Event&)>& each) override {
    // Undoes the split made by Write: the name goes back into extra, starting from {} when nothing
    // else was stored. It is added at the end, so the order of the fields can differ from what was
    // published.
    std::string sql =
        "SELECT s.name, r.name, e.seq, e.time, e.utc_offset, k.name, e.input,"
        " e.state, e.language, e.text, CASE WHEN e.name IS NULL THEN e.extra"
        " ELSE json_set(coalesce(e.extra,'{}'),'$.name',e.name) END"
        " FROM events e"
        " JOIN stations s ON s.id=e.station JOIN runs r ON r.id=e.run"
        " JOIN kinds k ON k.id=e.kind WHERE 1";
    Where(q, sql, "e");
    // Number 5 stays clear of the numbers used by Where. A kind not in the table matches no event.
    if (q.kind) sql += " AND e.kind=(SELECT id FROM kinds WHERE name=?5)";
    sql += " ORDER BY e.time, s.name, r.name, e.seq";
    // The text varies with the filters, so the statement is prepared for this call alone and
    // finalized even if each throws. Rows are handed over one at a time while the select is open,
    // so a long history is not gathered in memory.
    Statement st;
    st.s_ = PrepareOnce(sql);
    BindQuery(st.s_, q);
    if (q.kind) BindText(st.s_, 5, *q.kind);
    while (Step(st.s_)) {
      Event e;
      e.station = Text(st.s_, 0);
      e.run = Text(st.s_, 1);
      e.seq = sqlite3_column_int64(st.s_, 2);
      e.timeMs = sqlite3_column_int64(st.s_, 3);
      e.utcOffsetSeconds = sqlite3_column_int(st.s_, 4);
      e.kind = Text(st.s_, 5);
      e.input = sqlite3_column_type(st.s_, 6) == SQLITE_NULL
                    ? 0
                    : sqlite3_column_int(st.s_, 6);
      e.state = sqlite3_column_type(st.s_, 7) == SQLITE_NULL
                    ? -1
                    : sqlite3_column_int(st.s_, 7);
      e.language = Text(st.s_, 8);
      e.text = Text(st.s_, 9);
      e.extra = Text(st.s_, 10);
      each(e);
    }
  }

  void StateHistory(
      const HistoryQuery& q,
      const std::function<void(const StateChange&)>& each) override {
    std::string sql =
        "SELECT s.name, c.topic, c.time, c.value FROM state_changes c"
        " JOIN stations s ON s.id=c.station WHERE 1";
    // Only the station and the time limits apply here; q.kind is not looked at.
    Where(q, sql, "c");
    // The rowid keeps changes of one station at the same millisecond in the order they were
    // written.
    sql += " ORDER BY c.time, c.station, c.rowid";
    Statement st;
    st.s_ = PrepareOnce(sql);
    BindQuery(st.s_, q);
    while (Step(st.s_)) {
      each({Text(st.s_, 0), Text(st.s_, 1), sqlite3_column_int64(st.s_, 2),
            Text(st.s_, 3)});
    }
  }

  std::string Name() const override { return file_; }

  std::int64_t SizeBytes() override {
    std::int64_t total = 0;
    // Recent commits may still be in the write-ahead log, so it counts too. A file that cannot be
    // measured, such as an absent log, adds nothing.
    for (const char* suffix : {"", "-wal"}) {
      std::error_code error;
      const auto size = std::filesystem::file_size(file_ + suffix, error);
      if (!error) total += std::int64_t(size);
    }
    return total;
  }

 private:
  static void Where(const HistoryQuery& q, std::string& sql,
                    const char* table) {
    // Filters use fixed parameter numbers, so BindQuery can bind them whichever are present; a
    // change to one must be made in the other. The time range includes fromMs and excludes toMs,
    // so neighbouring queries share no row. The table alias goes into the SQL as it is and must be
    // a literal of this code.
    const std::string t(table);
    if (q.station)
      sql += " AND " + t + ".station=(SELECT id FROM stations WHERE name=?1)";
    if (q.fromMs) sql += " AND " + t + ".time>=?2";
    if (q.toMs) sql += " AND " + t + ".time<?3";
  }
  void BindQuery(sqlite3_stmt* s, const HistoryQuery& q) {
    if (q.station) BindText(s, 1, *q.station);
    if (q.fromMs) sqlite3_bind_int64(s, 2, *q.fromMs);
    if (q.toMs) sqlite3_bind_int64(s, 3, *q.toMs);
  }

  static void BindText(sqlite3_stmt* s, int i, const std::string& text) {
    // SQLITE_STATIC makes no copy: text must stay alive and unchanged until the statement is done,
    // so never pass a temporary. An empty string is bound as '' and not as NULL, which is why
    // Write binds an empty extra separately.
    sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_STATIC);
  }
  static std::string Text(sqlite3_stmt* s, int i) {
    // The bytes are counted after the text is fetched, so the length is that of the UTF-8 form and
    // embedded zero bytes survive. NULL becomes an empty string.
    const auto* p = sqlite3_column_text(s, i);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           std::size_t(sqlite3_column_bytes(s, i)))
             : std::string();
  }

  [[noreturn]] void Fail(int rc) {
    throw StoreError(file_ + ": " + sqlite3_errmsg(db_), IsDamage(rc));
  }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      // The message is copied before sqlite3_free releases it.
      const std::string why = error ? error : sqlite3_errstr(rc);
      sqlite3_free(error);
      throw StoreError(file_ + ": " + why, IsDamage(rc));
    }
  }

  // Kept prepared for the life of the connection.
  sqlite3_stmt* Prepare(const std::string& sql) {
    // Keyed by the whole SQL text, so callers with the same text share one statement: a use must
    // be finished or reset before the next begins. Close finalizes them; callers must not.
    auto it = prepared_.find(sql);
    if (it != prepared_.end()) return it->second;
    sqlite3_stmt* s = PrepareOnce(sql);
    prepared_.emplace(sql, s);
    return s;
  }
  sqlite3_stmt* PrepareOnce(const std::string& sql) {
    // The caller owns the result and must finalize it, unless it goes into prepared_.
    sqlite3_stmt* s = nullptr;
    const int rc =
        sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    return s;
  }

  // One step: true for a row, false when done (the statement is reset and
  // its bindings cleared for the next use).
  bool Step(sqlite3_stmt* s) {
    // After a row the statement stays open, so a caller that stops before the end must reset it,
    // as Id does. It is reset before Fail too, which leaves a cached statement usable after an
    // error.
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) Fail(rc);
    return false;
  }

  std::int64_t Id(std::unordered_map<std::string, std::int64_t>& cache,
                  std::map<std::string, std::int64_t>& fresh,
                  const std::string& name, const char* select,
                  const char* insert, WriteResult* result) {
    // Looks in the committed cache, then among this transaction's ids, then in the table, and
    // inserts as the last resort. Needs the open transaction of Write, since fresh is merged into
    // the cache only after its commit.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (auto it = fresh.find(name); it != fresh.end()) return it->second;
    sqlite3_stmt* s = Prepare(select);
    BindText(s, 1, name);
    std::int64_t id = -1;
    if (Step(s)) {
      id = sqlite3_column_int64(s, 0);
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    } else {
      sqlite3_stmt* i = Prepare(insert);
      BindText(i, 1, name);
      Step(i);
      // Read right after the insert, before another insert on this connection changes it.
      id = sqlite3_last_insert_rowid(db_);
      // A name already in the table but not yet cached is not reported as new. Kinds pass null
      // because nobody is told of them.
      if (result) result->newStations.push_back(name);
    }
    fresh.emplace(name, id);
    return id;
  }

  std::int64_t RunId(
      std::map<std::pair<std::int64_t, std::string>, std::int64_t>& fresh,
      std::int64_t station, const std::string& name) {
    // Run names are unique within a station only, so the station's id is part of the key.
    // Otherwise the steps are those of Id; a new run starts with contiguous and highest at 0 from
    // the schema.
    const auto key = std::make_pair(station, name);
    if (auto it = runs_.find(key); it != runs_.end()) return it->second;
    if (auto it = fresh.find(key); it != fresh.end()) return it->second;
    sqlite3_stmt* s =
        Prepare("SELECT id FROM runs WHERE station=?1 AND name=?2");
    sqlite3_bind_int64(s, 1, station);
    BindText(s, 2, name);
    std::int64_t id = -1;
    if (Step(s)) {
      id = sqlite3_column_int64(s, 0);
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    } else {
      sqlite3_stmt* i =
          Prepare("INSERT INTO runs(station, name) VALUES(?1,?2)");
      sqlite3_bind_int64(i, 1, station);
      BindText(i, 2, name);
      Step(i);
      id = sqlite3_last_insert_rowid(db_);
    }
    fresh.emplace(key, id);
    return id;
  }

  void CheckSchema(bool mayMake) {
    sqlite3_stmt* s = PrepareOnce(
        "SELECT count(*) FROM sqlite_master WHERE name='schema_version'");
    Statement guard;
    guard.s_ = s;
    // count(*) gives one row in any case, so the column can be read without testing the result.
    Step(s);
    const bool made = sqlite3_column_int(s, 0) > 0;
    // Ends the read before the transaction that makes the tables begins.
    sqlite3_reset(s);
    if (!made) {
      if (!mayMake) throw StoreError(file_ + ": no recorder database");
      // The tables and the version row are made together, so a failure midway leaves no
      // schema_version table that would pass for a finished database.
      Exec("BEGIN IMMEDIATE");
      try {
        for (const char* sql : kSchema) Exec(sql);
        Exec("INSERT INTO schema_version VALUES(" +
             std::to_string(kSchemaVersion) + ")");
        Exec("COMMIT");
      } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
      return;
    }
    Statement v;
    v.s_ = PrepareOnce("SELECT version FROM schema_version");
    // A version table without a row counts as version 0. The same or an older version is accepted;
    // a newer one is refused, since this code cannot know its layout.
    const int version = Step(v.s_) ? sqlite3_column_int(v.s_, 0) : 0;
    if (version > kSchemaVersion) {
      throw StoreError(file_ + ": made by a newer relay-recorder (schema " +
                       std::to_string(version) + ")");
    }
    // Migrations from older schemas go here, one step per version.
  }

  std::string file_;
  bool readOnly_;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
  // Names to ids already committed; Write adds to them after its commit.
  std::unordered_map<std::string, std::int64_t> stations_, kinds_;
  std::map<std::pair<std::int64_t, std::string>, std::int64_t> runs_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& file,
                                       const OpenOptions& options) {
  if (!options.readOnly) {
    const std::filesystem::path parent =
        std::filesystem::path(file).parent_path();
    std::error_code error;
    // A bare file name has no parent to make. A failure here is not reported by itself: opening
    // the file then fails and gives the reason.
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
  } else if (!std::filesystem::exists(file)) {
    throw StoreError(file + ": no such database");
  }
  return std::make_unique<SqliteStore>(file, options);
}

std::string QuickCheck(const std::string& file) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error and is not created empty. An empty
  // result means no problem was found, a text describes the damage, and StoreError means the check
  // could not be carried out.
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    if (IsDamage(rc)) return why;
    throw StoreError(file + ": " + why);
  }
  std::string found;
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    found = sqlite3_errmsg(db);
  } else {
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(s, 0);
      const std::string line = text ? reinterpret_cast<const char*>(text) : "";
      // Gathers findings until about 500 characters; the one that crosses the limit is still kept
      // whole.
      if (line != "ok" && found.size() < 500) {
        if (!found.empty()) found += "; ";
        found += line;
      }
    }
    // If the check broke off without a finding, SQLite's message stands in for one, and rc decides
    // below what it means.
    if (rc != SQLITE_DONE && found.empty()) found = sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  // rc still holds the last prepare or step code. After SQLITE_DONE the findings are a verdict and
  // are returned; a "database is locked" under SQLITE_BUSY is thrown instead, so that a passing
  // trouble is not taken for damage.
  if (!found.empty() && !IsDamage(rc) && rc != SQLITE_DONE &&
      (rc & 0xff) != SQLITE_CORRUPT) {
    // Busy, out of memory, a read error: not a verdict on the file.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_IOERR ||
        (rc & 0xff) == SQLITE_NOMEM)
      throw StoreError(file + ": " + found);
  }
  return found;
}

bool LooksLikeSqlite(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  // Too short to judge: a database not yet written out, or none.
  if (!in.read(header, sizeof header)) return true;
  // The text has 15 characters and its closing zero byte is the 16th, which is part of SQLite's
  // header too. A file that cannot be opened has already returned true above.
  return std::memcmp(header, "SQLite format 3", 16) == 0;
}

}  // namespace recorder
