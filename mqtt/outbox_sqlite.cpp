/*
 * Keeps events as rows of an SQLite table and works on them through prepared statements that live
 * in Db as long as the connection. Open must come first: it opens the file or falls back to a
 * database in memory, then counts and prunes what is there. Until a database is open db_ is null,
 * and the methods that touch rows return without effect. Append and Acknowledge each write in a
 * transaction of their own. Append raises the running total bytes_, while Count takes it afresh
 * from the table, which Prune relies on after deleting.
 */
#include <sqlite3.h>

#include <QDebug>
#include <system_error>

#include "mqtt/outbox.h"

namespace mqtt {

namespace {

std::int64_t Millis(Outbox::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             t.time_since_epoch())
      .count();
}

// One prepared statement, reset after each use.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    // A statement that fails to compile stays null, which operator bool reports. The persistent
    // flag tells SQLite that it will be kept and reused for long.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_,
                           nullptr) != SQLITE_OK)
      s_ = nullptr;
  }
  // Finalizing null does nothing, so objects that are empty or moved from need no test.
  ~Statement() { sqlite3_finalize(s_); }
  Statement(Statement&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  // Swapping hands the old statement to the temporary on the right, so assigning {} finalizes it
  // at once. The destructor of Db uses this.
  Statement& operator=(Statement&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  explicit operator bool() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  void Bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Bind(int i, const QByteArray& v) {
    sqlite3_bind_blob(s_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers pass temporaries such as
  // topic_.toUtf8(), which are gone before Step runs.
  void BindText(int i, const QByteArray& utf8) {
    sqlite3_bind_text(s_, i, utf8.constData(), int(utf8.size()),
                      SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(s_); }
  // A SELECT that is not reset can keep its read transaction open. Resetting leaves the bound
  // values in place, so they are cleared separately and none carries over into the next use.
  void Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Expects the columns id, run, seq, payload in this order; the unacked, range and rangeRun
// statements must keep selecting them so.
OutboxEvent Row(sqlite3_stmt* s) {
  OutboxEvent e;
  e.id = sqlite3_column_int64(s, 0);
  e.run = QString::fromUtf8(
      reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
      sqlite3_column_bytes(s, 1));
  e.seq = sqlite3_column_int64(s, 2);
  e.payload = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 3)),
                         sqlite3_column_bytes(s, 3));
  return e;
}

// An INTEGER PRIMARY KEY is SQLite's own row id, so the ids are shared by all topics in the file
// and one station's ids may have gaps.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY,"
    " topic TEXT NOT NULL,"
    " run TEXT NOT NULL,"
    " seq INTEGER NOT NULL,"
    " payload BLOB NOT NULL,"
    " appended INTEGER NOT NULL,"          // ms since 1970, UTC
    " acked INTEGER NOT NULL DEFAULT 0);"  // ms since 1970; 0: not yet
    "CREATE INDEX IF NOT EXISTS events_waiting ON events(topic, acked, id);"
    "CREATE INDEX IF NOT EXISTS events_run ON events(topic, run, seq);";

}  // namespace

struct Outbox::Db {
  sqlite3* db = nullptr;
  Statement insert, unacked, ack, range, rangeRun, count;
  // The statements must go before the connection: sqlite3_close refuses to close while one is
  // left, and members are destroyed only after this body has run.
  ~Db() {
    insert = {};
    unacked = {};
    ack = {};
    range = {};
    rangeRun = {};
    count = {};
    sqlite3_close(db);
  }
  bool Exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  std::string Error() const { return sqlite3_errmsg(db); }
};

std::optional<OutboxTally> Outbox::Peek(const std::filesystem::path& file,
                                        const QString& topic) {
  const std::u8string name = file.u8string();
  sqlite3* db = nullptr;
  std::optional<OutboxTally> tally;
  if (sqlite3_open_v2(std::string(name.begin(), name.end()).c_str(), &db,
                      SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    // acked = 0 yields 1 or 0, so the sum counts the waiting events; over no rows it is NULL,
    // which coalesce turns into 0. The statement ends with its block, before the connection is
    // closed.
    Statement s(db,
                "SELECT count(*), coalesce(sum(acked = 0), 0) FROM events"
                " WHERE topic = ?1");
    if (s) {
      s.BindText(1, topic.toUtf8());
      if (s.Step() == SQLITE_ROW)
        tally = OutboxTally{sqlite3_column_int64(s.get(), 0),
                            sqlite3_column_int64(s.get(), 1)};
    }
  }
  // Also needed after a failed open, as SQLite usually hands out a handle even then.
  sqlite3_close(db);
  return tally;
}

Outbox::Outbox(std::filesystem::path file, QString topic, OutboxLimits limits)
    : file_(std::move(file)), topic_(std::move(topic)), limits_(limits) {}

Outbox::~Outbox() = default;

bool Outbox::OpenAt(const std::string& name) {
  db_ = std::make_unique<Db>();
  // SQLITE_OPEN_NOMUTEX leaves out SQLite's lock around the connection, so it must not be used
  // from two threads at the same time.
  if (sqlite3_open_v2(
          name.c_str(), &db_->db,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr) != SQLITE_OK) {
    // The message belongs to the connection, so it is copied before reset closes it. The handle is
    // null only when SQLite could not allocate one.
    problem_ = db_->db != nullptr ? db_->Error() : "out of memory";
    db_.reset();
    return false;
  }
  // Another station of the same folder may be writing: wait for it.
  sqlite3_busy_timeout(db_->db, 5000);
  // A commit is in the log at once, safe from the process's death; a sync
  // at each checkpoint keeps it from a power cut as the journal's lines are.
  if (!db_->Exec("PRAGMA journal_mode=WAL;") ||
      !db_->Exec("PRAGMA synchronous=NORMAL;") || !db_->Exec(kSchema)) {
    problem_ = db_->Error();
    db_.reset();
    return false;
  }
  Db& d = *db_;
  // Statements are compiled against existing tables, so in a new file they can be prepared only
  // after the schema has run.
  d.insert = Statement(d.db,
                       "INSERT INTO events(topic, run, seq, payload, appended)"
                       " VALUES(?1, ?2, ?3, ?4, ?5)");
  d.unacked = Statement(d.db,
                        "SELECT id, run, seq, payload FROM events"
                        " WHERE topic = ?1 AND acked = 0 ORDER BY id");
  d.ack = Statement(d.db, "UPDATE events SET acked = ?2 WHERE id = ?1");
  d.range = Statement(d.db,
                      "SELECT id, run, seq, payload FROM events"
                      " WHERE topic = ?1 AND id > ?2 AND seq >= ?3"
                      " AND seq <= ?4 ORDER BY id LIMIT ?5");
  // The run is ?6, behind the limit, so that ?1 to ?5 mean the same in both range statements and
  // Range can bind them alike.
  d.rangeRun = Statement(d.db,
                         "SELECT id, run, seq, payload FROM events"
                         " WHERE topic = ?1 AND id > ?2 AND seq >= ?3"
                         " AND seq <= ?4 AND run = ?6 ORDER BY id LIMIT ?5");
  d.count = Statement(d.db,
                      "SELECT count(*), coalesce(sum(length(payload)), 0)"
                      " FROM events WHERE topic = ?1");
  if (!d.insert || !d.unacked || !d.ack || !d.range || !d.rangeRun ||
      !d.count) {
    problem_ = d.Error();
    db_.reset();
    return false;
  }
  return true;
}

bool Outbox::Open(Clock::time_point now) {
  bool ok = true;
  if (!file_.empty()) {
    std::error_code ignored;
    // A failure here needs no handling of its own: the open that follows fails too and supplies
    // the reason.
    std::filesystem::create_directories(file_.parent_path(), ignored);
    const std::u8string name = file_.u8string();
    onDisk_ = OpenAt(std::string(name.begin(), name.end()));
    if (!onDisk_) {
      ok = false;
      problem_ = "the outbox " + std::string(name.begin(), name.end()) +
                 " cannot be used: " + problem_;
    }
  }
  // Reached with no file named or with one that failed. In the second case ok stays false and
  // problem_ keeps the reason, although the store now works in memory.
  if (!onDisk_ && !OpenAt(":memory:")) return false;
  Count();
  Prune(now);
  return ok;
}

// The first reason stays, including one left by a failed open. Call it before any further SQLite
// call on the connection, as Error() speaks of the latest one; that is why it comes before
// ROLLBACK in the callers.
void Outbox::Failed(const std::string& what) {
  if (!problem_.empty()) return;  // told once
  problem_ = what + ": " + db_->Error();
  qWarning("%s", problem_.c_str());
}

// Refreshes bytes_ as well as returning the number of events, and Open and Prune call it just for
// that. If the query fails, it returns 0 and leaves bytes_ alone.
std::int64_t Outbox::Count() {
  if (!db_) return 0;
  Statement& s = db_->count;
  s.BindText(1, topic_.toUtf8());
  std::int64_t n = 0;
  if (s.Step() == SQLITE_ROW) {
    n = sqlite3_column_int64(s.get(), 0);
    bytes_ = std::uint64_t(sqlite3_column_int64(s.get(), 1));
  }
  s.Reset();
  return n;
}

void Outbox::Append(std::vector<OutboxEvent>& events, Clock::time_point now) {
  if (!db_ || events.empty()) return;
  const QByteArray topic = topic_.toUtf8();
  const std::int64_t at = Millis(now);
  // IMMEDIATE takes the write lock at the start, so waiting for another station, up to the 5000 ms
  // set in OpenAt, happens here and not midway through the inserts.
  db_->Exec("BEGIN IMMEDIATE");
  Statement& s = db_->insert;
  for (OutboxEvent& e : events) {
    s.BindText(1, topic);
    s.BindText(2, e.run.toUtf8());
    s.Bind(3, e.seq);
    s.Bind(4, e.payload);
    s.Bind(5, at);
    if (s.Step() == SQLITE_DONE) {
      // Must be read before the next insert on this connection replaces it. The caller needs this
      // id for Acknowledge.
      e.id = sqlite3_last_insert_rowid(db_->db);
      bytes_ += std::uint64_t(e.payload.size());
    } else {
      Failed("an event could not be written to the outbox");
    }
    s.Reset();
  }
  if (!db_->Exec("COMMIT")) {
    Failed("the outbox could not be written");
    db_->Exec("ROLLBACK");
  }
}

std::vector<OutboxEvent> Outbox::Unacknowledged() {
  std::vector<OutboxEvent> out;
  if (!db_) return out;
  Statement& s = db_->unacked;
  s.BindText(1, topic_.toUtf8());
  while (s.Step() == SQLITE_ROW) out.push_back(Row(s.get()));
  s.Reset();
  return out;
}

void Outbox::Acknowledge(const std::vector<std::int64_t>& ids,
                         Clock::time_point now) {
  if (!db_ || ids.empty()) return;
  const std::int64_t at = Millis(now);
  db_->Exec("BEGIN IMMEDIATE");
  Statement& s = db_->ack;
  for (const std::int64_t id : ids) {
    s.Bind(1, id);
    s.Bind(2, at);
    // An UPDATE that finds no row also ends with SQLITE_DONE, so an id already pruned passes
    // without a complaint.
    if (s.Step() != SQLITE_DONE) Failed("an acknowledgement was not written");
    s.Reset();
  }
  if (!db_->Exec("COMMIT")) {
    Failed("the outbox could not be written");
    db_->Exec("ROLLBACK");
  }
}

std::vector<OutboxEvent> Outbox::Range(const OutboxRange& range,
                                       std::int64_t after, std::size_t limit) {
  std::vector<OutboxEvent> out;
  if (!db_) return out;
  Statement& s = range.run ? db_->rangeRun : db_->range;
  s.BindText(1, topic_.toUtf8());
  s.Bind(2, after);
  // An open end becomes the smallest or largest 64-bit value, so the same SQL serves with and
  // without bounds. Both ends are inclusive, while after is not.
  s.Bind(3, range.from.value_or(INT64_MIN));
  s.Bind(4, range.to.value_or(INT64_MAX));
  s.Bind(5, std::int64_t(limit));
  // Only rangeRun has a sixth parameter.
  if (range.run) s.BindText(6, range.run->toUtf8());
  while (s.Step() == SQLITE_ROW) out.push_back(Row(s.get()));
  s.Reset();
  return out;
}

void Outbox::Prune(Clock::time_point now) {
  if (!db_) return;
  const QByteArray topic = topic_.toUtf8();
  {
    // Waiting events have acked = 0, which is below any present-day cutoff; acked > 0 is what
    // keeps them from being deleted.
    Statement old(db_->db,
                  "DELETE FROM events WHERE topic = ?1 AND acked > 0"
                  " AND acked < ?2");
    old.BindText(1, topic);
    old.Bind(2, Millis(now - limits_.keep));
    old.Step();
  }
  Count();
  if (bytes_ <= limits_.maxBytes) return;
  // The oldest acknowledged events, up to the bytes over the bound.
  Statement oldest(db_->db,
                   "SELECT id, length(payload) FROM events"
                   " WHERE topic = ?1 AND acked > 0 ORDER BY id");
  oldest.BindText(1, topic);
  // With 100 bytes held and a bound of 70, over is 30. Oldest payloads of 20 and 20 bring freed to
  // 40, so the loop stops with last at the second one.
  std::uint64_t over = bytes_ - limits_.maxBytes, freed = 0;
  std::int64_t last = -1;
  while (freed < over && oldest.Step() == SQLITE_ROW) {
    last = sqlite3_column_int64(oldest.get(), 0);
    freed += std::uint64_t(sqlite3_column_int64(oldest.get(), 1));
  }
  oldest.Reset();
  // last is still -1 when nothing is acknowledged; the station then stays over its bound.
  if (last < 0) return;
  // Repeats the acked > 0 test, so waiting events with ids between the summed ones survive and
  // just the rows counted above go.
  Statement drop(db_->db,
                 "DELETE FROM events WHERE topic = ?1 AND acked > 0"
                 " AND id <= ?2");
  drop.BindText(1, topic);
  drop.Bind(2, last);
  drop.Step();
  // The delete does not touch bytes_, so it is taken from the table again.
  Count();
}

}  // namespace mqtt
