/*
 * Keeps the plant's current JSON, the metrics figures and a bounded queue of numbered stream items
 * behind one mutex. Each station, event or changed alarm list put in also becomes a stream item,
 * but the puts themselves signal nobody: the writer calls Notify afterwards to wake the readers
 * waiting in After(). A reader can take Snapshot() first and then follow with After() from the id
 * that came with it.
 */
#include "recorder/web_state.h"

#include <charconv>
#include <cstdio>

namespace recorder {

WebState::WebState(std::size_t kept) : kept_(kept) {
  epoch_ =
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count());
}

void WebState::Push(std::string type, std::string data) {
  // Ids rise by one without a gap and only the front is dropped, so stream_ stays a run of
  // consecutive ids; After() relies on that to find its place by subtraction.
  stream_.push_back(StreamItem{next_++, std::move(type), std::move(data)});
  while (stream_.size() > kept_) stream_.pop_front();
}

void WebState::PutStation(const std::string& id, StationView view) {
  const std::lock_guard lock(mutex_);
  // Copied first, as view is moved into the map next. The view replaces the former one whole, so
  // events and lastEventSeconds left at 0 would reset the station's figures.
  std::string json = view.json;
  stations_[id] = std::move(view);
  Push("station", std::move(json));
}

void WebState::PutEvent(const std::string& station, std::string json,
                        double atSeconds) {
  const std::lock_guard lock(mutex_);
  const auto it = stations_.find(station);
  // An event of a station not put yet still goes to the stream, but isn't counted here.
  if (it != stations_.end()) {
    ++it->second.events;
    it->second.lastEventSeconds = atSeconds;
  }
  Push("event", std::move(json));
}

void WebState::PutAlarms(std::string json) {
  const std::lock_guard lock(mutex_);
  // An unchanged list adds no item, so repeated puts don't push older items out of the queue.
  if (json == alarms_) return;
  alarms_ = json;
  Push("alarms", std::move(json));
}

void WebState::SetCounts(std::map<std::string, std::uint64_t> outcomes,
                         std::map<std::string, std::uint64_t> dropped) {
  const std::lock_guard lock(mutex_);
  outcomes_ = std::move(outcomes);
  dropped_ = std::move(dropped);
}

std::string WebState::StationsJson() const {
  const std::lock_guard lock(mutex_);
  std::string json = "[";
  for (const auto& [id, view] : stations_) {
    if (json.size() > 1) json += ',';
    json += view.json;
  }
  return json + ']';
}

std::optional<std::string> WebState::StationJson(const std::string& id) const {
  const std::lock_guard lock(mutex_);
  const auto it = stations_.find(id);
  if (it == stations_.end()) return std::nullopt;
  return it->second.json;
}

std::string WebState::AlarmsJson() const {
  const std::lock_guard lock(mutex_);
  return alarms_;
}

std::size_t WebState::StationCount() const {
  const std::lock_guard lock(mutex_);
  return stations_.size();
}

std::string WebState::EventId(std::uint64_t n) const {
  return epoch_ + '-' + std::to_string(n);
}

std::optional<std::uint64_t> WebState::ParseEventId(
    const std::string& id) const {
  // At least one character must follow the dash. With epoch 1700, "1700-42" gives 42, while
  // "1700-", "1699-42" and "1700-4x" give nullopt, the last because from_chars stops before the
  // end.
  if (id.size() <= epoch_.size() + 1 || !id.starts_with(epoch_) ||
      id[epoch_.size()] != '-')
    return std::nullopt;
  std::uint64_t n = 0;
  const char* begin = id.data() + epoch_.size() + 1;
  const char* end = id.data() + id.size();
  const auto [at, ec] = std::from_chars(begin, end, n);
  if (ec != std::errc() || at != end) return std::nullopt;
  return n;
}

WebState::Wait WebState::After(std::uint64_t after,
                               std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The condition is tested before waiting too, so items put before the call return at once; next_
  // - 1 is the newest id.
  changed_.wait_for(lock, timeout,
                    [&] { return closed_ || next_ - 1 > after; });
  Wait wait;
  wait.closed = closed_;
  if (closed_ || next_ - 1 <= after) return wait;
  if (after > next_ - 1 || stream_.empty() || stream_.front().id > after + 1) {
    wait.snapshot = true;
    return wait;
  }
  // With ids 4 to 10 kept and after at 6, the offset is 6 + 1 - 4 = 3, which lands on 7, and 7 to
  // 10 go out. With after at 2, item 3 is already dropped and the snapshot branch has returned.
  for (auto it = stream_.begin() +
                 static_cast<std::ptrdiff_t>(after + 1 - stream_.front().id);
       it != stream_.end(); ++it)
    wait.items.push_back(*it);
  return wait;
}

std::pair<std::string, std::uint64_t> WebState::Snapshot() const {
  const std::lock_guard lock(mutex_);
  std::string json = "{\"stations\":[";
  bool first = true;
  for (const auto& [id, view] : stations_) {
    if (!first) json += ',';
    first = false;
    json += view.json;
  }
  json += "],\"alarms\":" + alarms_ + '}';
  // Read under the same lock as the JSON, so After() from this id neither misses nor repeats an
  // item; 0 when nothing has been put yet.
  return {json, next_ - 1};
}

// closed_ is never reset, so later After() calls return at once, without items.
void WebState::Close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

std::string PrometheusLabel(const std::string& value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '"')
      out += "\\\"";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string WebState::Metrics() const {
  const std::lock_guard lock(mutex_);
  std::string m;
  auto family = [&m](const char* name, const char* type, const char* help) {
    m += std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' +
         type + '\n';
  };
  // The brace is left open so that the input family can add a second label.
  auto station = [](const std::string& id) {
    return "{station=\"" + PrometheusLabel(id) + '"';
  };
  family("relay_station_up", "gauge", "Whether the station is online.");
  for (const auto& [id, v] : stations_)
    m += "relay_station_up" + station(id) + "} " + (v.up ? "1" : "0") + '\n';
  family("relay_station_line_ok", "gauge",
         "Whether the station's serial line is up.");
  for (const auto& [id, v] : stations_)
    m += "relay_station_line_ok" + station(id) + "} " + (v.lineOk ? "1" : "0") +
         '\n';
  family("relay_station_input_state", "gauge",
         "The input's last published state, 0 or 1.");
  // Inputs at -1 are left out instead of shown as 0; index 0 becomes input="1".
  for (const auto& [id, v] : stations_)
    for (int i = 0; i < 16; ++i)
      if (v.inputs[static_cast<std::size_t>(i)] >= 0)
        m += "relay_station_input_state" + station(id) + ",input=\"" +
             std::to_string(i + 1) + "\"} " +
             std::to_string(v.inputs[static_cast<std::size_t>(i)]) + '\n';
  family("relay_station_events", "counter",
         "Events received from the station since the recorder started.");
  for (const auto& [id, v] : stations_)
    m += "relay_station_events_total" + station(id) + "} " +
         std::to_string(v.events) + '\n';
  family("relay_station_last_event_timestamp_seconds", "gauge",
         "When the station's last event was received.");
  for (const auto& [id, v] : stations_) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", v.lastEventSeconds);
    m += "relay_station_last_event_timestamp_seconds" + station(id) + "} " +
         figure + '\n';
  }
  family("relay_recorder_web_messages", "counter",
         "Broker messages the page's view of the plant took, by outcome.");
  for (const auto& [outcome, n] : outcomes_)
    m += "relay_recorder_web_messages_total{outcome=\"" +
         PrometheusLabel(outcome) + "\"} " + std::to_string(n) + '\n';
  family("relay_recorder_web_bad_messages", "counter",
         "Broker messages dropped, by reason.");
  for (const auto& [reason, n] : dropped_)
    m += "relay_recorder_web_bad_messages_total{reason=\"" +
         PrometheusLabel(reason) + "\"} " + std::to_string(n) + '\n';
  return m;
}

}  // namespace recorder
