// The plant as the broker tells it: one row per station from the messages
// under `<prefix>/<station>/...`, with its status, its line, its sixteen
// inputs, its last change, its states over time and its recent events.
//
// Anyone can publish to the broker, so every message is untrusted: a
// message that is not what its topic promises is counted and dropped, and
// every store here has a bound (stations, text lengths, history, events).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "i18n/texts.h"
#include "mqtt/broker_input.h"

namespace plant {

enum class Presence : std::uint8_t { kUnknown, kOnline, kOffline };
enum class Line : std::uint8_t { kUnknown, kIdle, kOk, kLost };

struct Input {
  int state = -1;  // -1: nothing published (or the retained state cleared)
  QString name;
  QString since;  // as published
};

// One change of what a station shows, for its timeline: the moment the
// plant view saw it, the inputs known in state 1 and whether its states
// were live then (online with its line up).
struct HistoryEntry {
  std::int64_t at;  // seconds of the plant view's clock
  std::uint16_t on;
  std::uint16_t known;
  bool live;
};

struct Event {
  std::int64_t at;
  QString text;  // the log line as published
};

struct Station {
  QString id;
  Presence presence = Presence::kUnknown;
  Line line = Line::kUnknown;
  QString lineReason;
  std::array<Input, i18n::kInputCount> inputs;
  std::int64_t lastChange = 0;  // seconds of the plant view's clock
  std::deque<HistoryEntry> history;
  std::deque<Event> events;
  // How many of each were ever kept: a reader that has taken n of them
  // finds the ones after at history[n - (historyKept - history.size())].
  std::uint64_t historyKept = 0;
  std::uint64_t eventsKept = 0;
  // When it last published a valid status (0: never). A station that has
  // is never pushed out by ids that only ever sent other messages.
  std::int64_t statusAt = 0;
  std::size_t bytes = 0;       // what the model holds for it, about
  std::size_t eventChars = 0;  // characters of the events kept

  // Online with its line up: only then do its lamps show live states.
  bool Live() const {
    return presence == Presence::kOnline && line == Line::kOk;
  }
  // Sorts first what needs a look: offline, lost, unknown, idle, ok.
  int Rank() const;
};

// Why a message was dropped.
enum class Fault : std::uint8_t {
  kTopic,      // not <prefix>/<station>/<kind>, or a kind we don't know
  kStationId,  // not one topic level of valid UTF-8, too long, or holding
               // control characters or bidirectional overrides
  kTooManyStations,
  kTooLarge,
  kPayload,  // not the JSON or the word its topic takes
  kBacklog,  // arrived while too many were waiting to be read
  kMemory,   // a new station while the model holds all the bytes it may
};
inline constexpr int kFaultCount = 7;

struct Limits {
  std::size_t stations = 4096;
  std::size_t bytes = 64 * 1024 * 1024;  // all the stations together
  std::size_t payloadBytes = mqtt::kMostMessageBytes;
  int idChars = 128;
  int nameChars = 256;
  int eventChars = 1024;
  std::size_t historyPerStation = 4096;
  std::size_t eventsPerStation = 200;
};

class PlantModel {
 public:
  explicit PlantModel(QString prefix, Limits limits = {});

  enum class Outcome { kChanged, kUnchanged, kDropped };
  struct Result {
    Outcome outcome;
    int station = -1;  // the row changed (index into Stations())
    bool added = false;
    // The row now holds a new station in place of one that only ever sent
    // messages other than its status, pushed out to make room.
    bool replaced = false;
    // Changes from a state seen before (not a first retained state): what
    // alarms are raised for.
    bool wentOffline = false;
    bool lostLine = false;
    std::uint16_t inputsChanged = 0;  // bit i: input i + 1
  };
  // One message as it came from the broker; `now` is the moment it was
  // taken, in seconds of the plant view's clock.
  Result Take(const QByteArray& topic, const QByteArray& payload,
              std::int64_t now);
  // Messages the reading side dropped before they reached the model.
  void CountDropped(Fault fault, const QByteArray& topic,
                    std::uint64_t count = 1);

  const std::vector<Station>& Stations() const { return stations_; }
  std::optional<int> Find(const QString& id) const;

  std::uint64_t Dropped() const;
  std::uint64_t Dropped(Fault fault) const {
    return dropped_[static_cast<int>(fault)];
  }
  // The first dropped message: why, and its topic as mqtt::ShownText.
  std::optional<std::pair<Fault, QString>> FirstDropped() const {
    return first_;
  }

  const Limits& limits() const { return limits_; }
  // What the stations hold together, about (see Limits::bytes).
  std::size_t Bytes() const { return bytes_; }

 private:
  Result Drop(Fault fault, const QByteArray& topic);
  bool TakeStatus(Station& s, const QByteArray& payload, std::int64_t now,
                  Result& r);
  bool TakeLine(Station& s, const QByteArray& payload, std::int64_t now,
                Result& r);
  bool TakeInput(Station& s, int input, const QByteArray& payload,
                 std::int64_t now, Result& r);
  bool TakeEvent(Station& s, const QByteArray& payload, std::int64_t now);
  void Remember(Station& s, std::int64_t now);
  // Room for one more station: a free place or the place of the oldest
  // station that never published its status; none when every station has.
  std::optional<int> PlaceForNewStation();
  void Account(Station& s);
  void TrimToBytes();

  QString prefix_;
  Limits limits_;
  std::vector<Station> stations_;
  QHash<QString, int> index_;
  std::array<std::uint64_t, kFaultCount> dropped_{};
  std::optional<std::pair<Fault, QString>> first_;
  std::size_t bytes_ = 0;
  // Stations that never published a status, in the order they came; a
  // place may be listed again after it changed hands, or after its station
  // published one (skipped then).
  std::deque<int> unproven_;
};

}  // namespace plant
