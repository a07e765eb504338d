// What the page and the API show of the plant now, shared between the
// thread that reads the broker (it writes) and the HTTP workers (they
// read): each station and the alarm list as ready JSON, the figures
// /metrics gives, and the live stream's recent items, numbered, so a
// client that reconnects with Last-Event-ID gets what it missed.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace recorder {

struct StationView {
  std::string json;  // the station as /api/stations/<id> gives it
  bool up = false;
  bool lineOk = false;
  std::array<int, 16> inputs{};  // -1 unknown, 0, 1
  std::uint64_t events = 0;
  double lastEventSeconds = 0;  // since the epoch; 0: none seen
};

struct StreamItem {
  std::uint64_t id;
  std::string type;  // "station", "event", "alarms"
  std::string data;  // one line of JSON
};

class WebState {
 public:
  explicit WebState(std::size_t kept = 10'000);

  void PutStation(const std::string& id, StationView view);
  // An event of `station`, new to the page, received at `atSeconds`.
  void PutEvent(const std::string& station, std::string json, double atSeconds);
  void PutAlarms(std::string json);
  // Counted messages from the broker: by outcome and by reason dropped.
  void SetCounts(std::map<std::string, std::uint64_t> outcomes,
                 std::map<std::string, std::uint64_t> dropped);

  std::string StationsJson() const;
  std::optional<std::string> StationJson(const std::string& id) const;
  std::string AlarmsJson() const;
  std::string Metrics() const;
  std::size_t StationCount() const;

  // The stream's name for this run of the recorder: an id of another run
  // (before a restart) cannot be resumed.
  const std::string& Epoch() const { return epoch_; }
  std::string EventId(std::uint64_t n) const;
  // n of "<epoch>-<n>" when it is this run's; nullopt otherwise.
  std::optional<std::uint64_t> ParseEventId(const std::string& id) const;

  struct Wait {
    std::vector<StreamItem> items;
    bool snapshot = false;  // the items after `after` are gone: start anew
    bool closed = false;
  };
  // The items after `after`, waiting up to `timeout` for one to come.
  Wait After(std::uint64_t after, std::chrono::milliseconds timeout) const;
  // {"stations":[...],"alarms":[...]} and the id it is current to, taken
  // together.
  std::pair<std::string, std::uint64_t> Snapshot() const;

  // Wakes the streams for what was put since: once per batch, not per
  // item.
  void Notify() { changed_.notify_all(); }
  // Wakes every stream to end it.
  void Close();

 private:
  void Push(std::string type, std::string data);  // under mutex_

  std::size_t kept_;
  std::string epoch_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, StationView> stations_;
  std::string alarms_ = "[]";
  std::deque<StreamItem> stream_;
  std::uint64_t next_ = 1;
  bool closed_ = false;
  std::map<std::string, std::uint64_t> outcomes_;
  std::map<std::string, std::uint64_t> dropped_;
};

// A label value of the Prometheus text format: \ " and line ends escaped.
std::string PrometheusLabel(const std::string& value);

}  // namespace recorder
