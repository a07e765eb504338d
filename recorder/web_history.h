// What the page and the API ask of the recorder's database: one station's
// (or every station's) events in a time range, and the plant's sequence of
// events with first-out marked. Read through a connection of its own, so
// that a reader never holds the writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace recorder {

struct EventQuery {
  std::string station;  // empty: every station
  std::int64_t fromMs = 0;
  std::int64_t toMs = 0;  // exclusive
  int limit = 100;
  std::int64_t offset = 0;
};

struct EventRow {
  std::string station;
  std::string run;
  std::int64_t seq = 0;
  std::int64_t timeMs = 0;
  std::string time;  // as the station wrote it (ISO 8601 with offset)
  std::string kind;
  std::string text;
  int input = 0;   // 1-16 for a change, else 0
  int state = -1;  // 0 or 1 for a change
  bool firstOut = false;
};

class HistorySource {
 public:
  virtual ~HistorySource() = default;
  // nullopt with `problem` when the database cannot answer.
  virtual std::optional<std::vector<EventRow>> Events(const EventQuery& q,
                                                      std::string& problem) = 0;
  // Every input change of every station in [fromMs, toMs), in time order,
  // the first of each burst marked.
  virtual std::optional<std::vector<EventRow>> Soe(std::int64_t fromMs,
                                                   std::int64_t toMs, int limit,
                                                   std::string& problem) = 0;
};

}  // namespace recorder
