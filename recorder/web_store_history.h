// The page's and the API's questions put to the recorder's database
// through a read-only connection of their own, one question at a time, so
// a reader never holds the writer (SQLite's readers do not block its one
// writer in WAL mode; PostgreSQL's never do).
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "recorder/store.h"
#include "recorder/web_history.h"

namespace recorder {

class StoreHistory : public HistorySource {
 public:
  StoreHistory(std::string database, std::int64_t soeWindowMs);
  ~StoreHistory() override;

  std::optional<std::vector<EventRow>> Events(const EventQuery& q,
                                              std::string& problem) override;
  std::optional<std::vector<EventRow>> Soe(std::int64_t fromMs,
                                           std::int64_t toMs, int limit,
                                           std::string& problem) override;

  // Most input changes one sequence of events looks at.
  static constexpr std::size_t kMostSoeChanges = 200'000;

 private:
  // Opened at the first question and again after a failure.
  Store* Connection();

  std::string database_;
  std::int64_t soeWindowMs_;
  std::mutex mutex_;
  std::unique_ptr<Store> store_;
};

// "2026-12-31T02:14:05.120+02:00": the moment at the station's own offset.
std::string StationTime(std::int64_t ms, int utcOffsetSeconds);

}  // namespace recorder
