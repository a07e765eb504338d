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
  kStationId,  // empty, too long or holding control characters
  kTooManyStations,
  kTooLarge,
  kPayload,  // not the JSON or the word its topic takes
};
inline constexpr int kFaultCount = 5;

struct Limits {
  std::size_t stations = 4096;
  std::size_t payloadBytes = 256 * 1024;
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
  // A message the reading side dropped before it reached the model.
  void CountDropped(Fault fault, const QByteArray& topic);

  const std::vector<Station>& Stations() const { return stations_; }
  std::optional<int> Find(const QString& id) const;

  std::uint64_t Dropped() const;
  std::uint64_t Dropped(Fault fault) const {
    return dropped_[static_cast<int>(fault)];
  }
  // The first dropped message: why, and its topic as printable text.
  std::optional<std::pair<Fault, QString>> FirstDropped() const {
    return first_;
  }

  const Limits& limits() const { return limits_; }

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

  QString prefix_;
  Limits limits_;
  std::vector<Station> stations_;
  QHash<QString, int> index_;
  std::array<std::uint64_t, kFaultCount> dropped_{};
  std::optional<std::pair<Fault, QString>> first_;
};

// A topic or a text from the broker as one line of printable text, at most
// `chars` long: control characters become U+FFFD.
QString Printable(QByteArrayView bytes, int chars);

}  // namespace plant
