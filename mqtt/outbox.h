// A station's events on their way to the broker, on disk: every event is
// appended here before it is handed to the client library and is marked
// acknowledged only when the broker has acknowledged it, so a process that
// dies (killed, a power cut after the next sync) publishes its unacknowledged
// events at its next start, with the ids they were given. Acknowledged events
// stay for a time, bounded in bytes, so a recorder can ask for them again.
//
// One SQLite database in write-ahead-log mode, shared by the stations of one
// state folder: each station's rows are those of its event topic. Used from
// one thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mqtt {

struct OutboxLimits {
  // How long an acknowledged event stays to be asked for again.
  std::chrono::hours keep{7 * 24};
  // What the station's events may take on disk; past it the oldest
  // acknowledged ones leave first. Unacknowledged events never leave.
  std::uint64_t maxBytes = std::uint64_t{64} << 20;
};

struct OutboxEvent {
  std::int64_t id = 0;  // the outbox's own order: the order of appending
  QString run;
  std::int64_t seq = 0;
  QByteArray payload;
};

// Which events a replay asks for: a run (none: every run held) and a range
// of seq (none: from the first, to the last).
struct OutboxRange {
  std::optional<QString> run;
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
};

// What an outbox holds of one station, read without writing.
struct OutboxTally {
  std::int64_t events = 0;
  std::int64_t unacknowledged = 0;
};

class Outbox {
 public:
  using Clock = std::chrono::system_clock;

  // A look from outside (another process may be writing): nullopt when the
  // file cannot be read.
  static std::optional<OutboxTally> Peek(const std::filesystem::path& file,
                                         const QString& topic);

  // `file` empty: a store in memory only, for a station given no state
  // folder. `topic` names the station's rows.
  Outbox(std::filesystem::path file, QString topic, OutboxLimits limits = {});
  ~Outbox();
  Outbox(const Outbox&) = delete;
  Outbox& operator=(const Outbox&) = delete;

  // Opens or creates the database. False with the reason in Problem() when
  // the file cannot be used; the store then lives in memory only.
  bool Open(Clock::time_point now = Clock::now());
  // Why the file could not be used (open, or a later write); empty if it can.
  const std::string& Problem() const { return problem_; }
  bool OnDisk() const { return onDisk_; }

  // Appends the events (run, seq, payload) in one transaction and gives
  // each its id.
  void Append(std::vector<OutboxEvent>& events,
              Clock::time_point now = Clock::now());
  // The events not acknowledged yet, in the order they were appended.
  std::vector<OutboxEvent> Unacknowledged();
  // Marks the events acknowledged, in one transaction.
  void Acknowledge(const std::vector<std::int64_t>& ids,
                   Clock::time_point now = Clock::now());
  // Up to `limit` events of `range` after the outbox id `after`, in order.
  std::vector<OutboxEvent> Range(const OutboxRange& range, std::int64_t after,
                                 std::size_t limit);
  // Acknowledged events past their time, then the oldest acknowledged ones
  // while the station's events take more than maxBytes.
  void Prune(Clock::time_point now = Clock::now());

  // The bytes of the station's payloads held, and how many events.
  std::uint64_t Bytes() const { return bytes_; }
  std::int64_t Count();

 private:
  struct Db;
  bool OpenAt(const std::string& name);
  void Failed(const std::string& what);

  std::filesystem::path file_;
  QString topic_;
  OutboxLimits limits_;
  std::unique_ptr<Db> db_;
  std::string problem_;
  bool onDisk_ = false;
  std::uint64_t bytes_ = 0;
};

}  // namespace mqtt
