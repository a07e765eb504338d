// The recorder's database, behind one interface: SQLite (a file) or
// PostgreSQL (a server that several recorders may share). One writer per
// recorder; the queries and the HTTP side open a connection of their own
// (OpenStore with readOnly).
//
// The tables (the same names and columns in both engines; times are
// milliseconds since 1970 UTC):
//
//   schema_version(version)               one row: the schema's number
//   stations(id, name)                    one row per station id (topic level)
//   runs(id, station, name, contiguous, highest)
//                                         one row per run of a station; every
//                                         seq up to contiguous is stored,
//                                         highest is the highest seen
//   kinds(id, name)                       event kinds: change, runStart, ...
//   events(run, seq, station, time, utc_offset, kind, input, state,
//          language, text, extra)         one row per event, unique by
//                                         (run, seq) (SQLite keeps the rows
//                                         in time order); station, kind: ids of
//                                         the tables above; utc_offset: the
//                                         station's offset in seconds; input,
//                                         state: change events only (else
//                                         NULL); text exactly as logged;
//                                         extra: the kind's other fields as
//                                         a JSON object, or NULL (SQLite
//                                         keeps a "name" of it in a column
//                                         name of its own)
//   state_changes(station, topic, time, value)
//                                         every change of a retained state:
//                                         topic "status", "line", "input/N";
//                                         value the payload as published
//   last_states(station, topic, time, value)
//                                         the latest of those per topic
//
// Indexes: events(station, time), events(kind, time),
// state_changes(station, time).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "recorder/records.h"

namespace recorder {

inline constexpr int kSchemaVersion = 1;

// A failure of the database. `damaged`: the file is not a database any
// more (SQLite's corruption codes); the recorder puts it aside.
class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& what, bool damaged = false)
      : std::runtime_error(what), damaged_(damaged) {}
  bool damaged() const { return damaged_; }

 private:
  bool damaged_;
};

// What one write puts into the database, in one transaction.
struct Batch {
  std::vector<Event> events;
  std::vector<StateChange> states;
  struct Progress {
    std::string station, run;
    std::int64_t contiguous = 0, highest = 0;
  };
  std::vector<Progress> progress;  // runs' progress as the recorder knows it
};

struct WriteResult {
  std::size_t stored = 0;      // events new to the database
  std::size_t duplicates = 0;  // events it already held
  std::vector<std::string> newStations;
};

// A run the recorder resumes at its start.
struct RunRecord {
  std::string station, run;
  std::int64_t contiguous = 0, highest = 0;
  bool latest = false;  // the station's newest run
};

struct HistoryQuery {
  std::optional<std::string> station;
  std::optional<std::int64_t> fromMs;  // included
  std::optional<std::int64_t> toMs;    // excluded
  std::optional<std::string> kind;
};

class Store {
 public:
  virtual ~Store() = default;

  // --- the writer ---
  // Stores the batch in one transaction: events already held are left as
  // they are (their key decides), the runs' progress never goes back.
  virtual WriteResult Write(const Batch& batch) = 0;
  // Deletes at most `limit` events (and state changes) older than
  // `beforeMs`, in one short transaction; the number deleted.
  virtual std::size_t DeleteOlderThan(std::int64_t beforeMs,
                                      std::size_t limit) = 0;

  // --- reading ---
  // Runs worth resuming: each station's newest, and those with a gap.
  virtual std::vector<RunRecord> OpenRuns() = 0;
  // The seqs of a run held above `above`, merged into ranges; a station's
  // overflow event also holds the seqs it says were never sent.
  virtual std::vector<SeqRange> Held(const std::string& station,
                                     const std::string& run,
                                     std::int64_t above) = 0;
  virtual std::vector<std::string> Stations() = 0;
  // The last value of each station's retained states: (station, topic,
  // value) for the recorder to tell a change from a repeat.
  virtual std::vector<StateChange> LastStates() = 0;
  // Events in time order (then by station and run name, and seq).
  virtual void History(const HistoryQuery& query,
                       const std::function<void(const Event&)>& each) = 0;
  virtual void StateHistory(
      const HistoryQuery& query,
      const std::function<void(const StateChange&)>& each) = 0;
  // Every gap of every run, as the database holds them.
  std::vector<Gap> Gaps();

  // The file or server, for messages.
  virtual std::string Name() const = 0;
  // Bytes the database takes (SQLite: the files), or -1.
  virtual std::int64_t SizeBytes() = 0;
};

struct OpenOptions {
  bool readOnly = false;
  std::int64_t cacheBytes = 64 << 20;
};

// A file path: SQLite, made with its folder when missing (unless readOnly);
// "postgresql://..." or "key=value ..." : PostgreSQL. The schema is made
// or migrated at once. Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& database,
                                 const OpenOptions& options = {});

// Whether `database` names a PostgreSQL server rather than a file.
bool IsPostgresDatabase(const std::string& database);

}  // namespace recorder
