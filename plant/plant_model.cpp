/*
 * Turns each broker message into an update of one station's row or into a counted drop. Take
 * checks size, topic and id, lets the reader for that kind apply the payload, and only then gives
 * an unknown station a place, adds to the history and brings the byte count up to date. The
 * readers check a payload fully before they write, so a refused message leaves a known row as it
 * was. Rows are never erased, only overwritten by a new station, because index_ and unproven_ hold
 * positions.
 */
#include "plant/plant_model.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <optional>

#include "mqtt/topics.h"

namespace plant {

namespace {

// A text from the broker as the model keeps it: shown as it will be,
// at most `chars` long.
QString Clipped(const QString& text, int chars) {
  return mqtt::ShownText(text, chars);
}

// An empty payload is a parse error here, so callers for which empty means "cleared" must test for
// it first. Valid JSON that is not an object, such as an array, is refused too.
std::optional<QJsonObject> ObjectOf(const QByteArray& payload) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    return std::nullopt;
  }
  return doc.object();
}

// The plant view's clock reads local civil seconds; `since` carries its
// own offset.
std::optional<std::int64_t> CivilSecondsOf(const QString& iso) {
  const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!t.isValid()) return std::nullopt;
  const QDateTime local = t.toLocalTime();
  constexpr std::int64_t kJulianDayOf1970 = 2440588;
  // Counts days and seconds of the local calendar rather than true elapsed time: 00:01:30 local on
  // 2 January 1970 gives 1 * 86400 + 90 = 86490. Milliseconds are cut off.
  return (local.date().toJulianDay() - kJulianDayOf1970) * 86400 +
         local.time().msecsSinceStartOfDay() / 1000;
}

// An event's entry and its text's own allocation.
constexpr std::size_t kEventBytes = sizeof(Event) + 32;

}  // namespace

int Station::Rank() const {
  // The order of the tests decides: an offline station ranks 0 whatever its line last said, and a
  // lost line ranks 1 even when the presence is unknown.
  if (presence == Presence::kOffline) return 0;
  if (line == Line::kLost) return 1;
  if (presence == Presence::kUnknown || line == Line::kUnknown) return 2;
  if (line == Line::kIdle) return 3;
  return 4;
}

PlantModel::PlantModel(QString prefix, Limits limits)
    : prefix_(std::move(prefix)), limits_(limits) {}

std::optional<int> PlantModel::Find(const QString& id) const {
  const auto it = index_.constFind(id);
  if (it == index_.cend()) return std::nullopt;
  return *it;
}

std::uint64_t PlantModel::Dropped() const {
  std::uint64_t sum = 0;
  for (std::uint64_t n : dropped_) sum += n;
  return sum;
}

void PlantModel::CountDropped(Fault fault, const QByteArray& topic,
                              std::uint64_t count) {
  if (count == 0) return;
  dropped_[static_cast<int>(fault)] += count;
  if (!first_)
    first_.emplace(fault, mqtt::ShownText(QByteArrayView(topic), 200));
}

PlantModel::Result PlantModel::Drop(Fault fault, const QByteArray& topic) {
  CountDropped(fault, topic);
  return {Outcome::kDropped};
}

PlantModel::Result PlantModel::Take(const QByteArray& topic,
                                    const QByteArray& payload,
                                    std::int64_t now) {
  if (static_cast<std::size_t>(payload.size()) > limits_.payloadBytes) {
    return Drop(Fault::kTooLarge, topic);
  }
  // A station's status, line, event, dump or input (mqtt/topics.h).
  using mqtt::TopicKind;
  const QByteArray prefix = prefix_.toUtf8();
  const std::optional<mqtt::StationTopic> parts =
      mqtt::ReadStationTopic(prefix, topic);
  if (!parts || parts->station.isEmpty()) return Drop(Fault::kTopic, topic);
  const TopicKind kind = parts->kind;
  const int input = parts->input;
  if (kind == TopicKind::kOther || kind == TopicKind::kAlarm ||
      (kind == TopicKind::kInput && input == 0)) {
    return Drop(Fault::kTopic, topic);
  }

  const QByteArrayView idBytes = parts->station;
  // A cheap bound in bytes before the id is converted: UTF-8 takes at most 4 bytes a character, so
  // 128 characters allow 512 bytes. The exact length is checked on the converted text below.
  if (!mqtt::IsReceivedTopicLevel(idBytes, 4 * qsizetype{limits_.idChars})) {
    return Drop(Fault::kStationId, topic);
  }
  const QString id = QString::fromUtf8(idBytes);
  if (id.size() > limits_.idChars) return Drop(Fault::kStationId, topic);

  const std::optional<int> known = Find(id);
  // An empty message deletes what the broker kept there: nothing to do for
  // a station we do not know, never a bad message.
  if (!known && payload.isEmpty()) return {Outcome::kUnchanged};
  Station fresh;
  fresh.id = id;
  // For an unknown station the readers fill a local row, so a bad first message leaves no trace in
  // the model. Once that row is moved into place, s must not be read for a new station; row takes
  // over.
  Station& s = known ? stations_[*known] : fresh;

  Result r{Outcome::kUnchanged};
  bool good = false;
  if (kind == TopicKind::kStatus) {
    good = TakeStatus(s, payload, now, r);
  } else if (kind == TopicKind::kLine) {
    good = TakeLine(s, payload, now, r);
  } else if (kind == TopicKind::kInput) {
    good = TakeInput(s, input, payload, now, r);
  } else if (kind == TopicKind::kEvent) {
    good = payload.isEmpty() || TakeEvent(s, payload, now);
    if (good && !payload.isEmpty()) r.outcome = Outcome::kChanged;
  } else {
    // A dump is only checked for being a JSON object; nothing of it is kept in the row.
    good = payload.isEmpty() || ObjectOf(payload).has_value();
  }
  if (!good) return Drop(Fault::kPayload, topic);
  if (kind == TopicKind::kStatus && s.presence != Presence::kUnknown) {
    // Zero means "never published", so a clock at 0 is stored as 1. A cleared status does not get
    // here, but leaves an earlier statusAt standing, and the station keeps its protection from
    // being replaced.
    s.statusAt = std::max<std::int64_t>(now, 1);
  }

  if (!known) {
    // A new station costs memory only once one of its messages is good,
    // and only while there is room for it.
    const bool full = stations_.size() >= limits_.stations;
    const bool noBytes = bytes_ >= limits_.bytes;
    std::optional<int> place;
    if (!full && !noBytes) {
      place = static_cast<int>(stations_.size());
      stations_.emplace_back();
      r.added = true;
    } else {
      place = PlaceForNewStation();
      if (!place) {
        return Drop(full ? Fault::kTooManyStations : Fault::kMemory, topic);
      }
      Station& old = stations_[*place];
      // The old row's bytes and index entry must go before the row is overwritten, since both are
      // found through it. The fresh row has bytes 0, so Account below adds its full size.
      bytes_ -= old.bytes;
      index_.remove(old.id);
      r.replaced = true;
    }
    r.station = *place;
    r.outcome = Outcome::kChanged;
    stations_[*place] = std::move(fresh);
    index_.insert(id, *place);
    if (stations_[*place].statusAt == 0) unproven_.push_back(*place);
  } else {
    r.station = *known;
  }
  Station& row = stations_[r.station];
  if (kind != TopicKind::kEvent && kind != TopicKind::kDump &&
      r.outcome == Outcome::kChanged) {
    Remember(row, now);
  }
  // A station first known by an event or a dump has had no state change to set this, so its
  // arrival counts as one.
  if ((r.added || r.replaced) && row.lastChange == 0) row.lastChange = now;
  Account(row);
  if (bytes_ > limits_.bytes) TrimToBytes();
  return r;
}

std::optional<int> PlantModel::PlaceForNewStation() {
  // Entries are not removed when a station publishes its status, only skipped here. The place
  // returned has left the queue, so the caller must fill it; Take queues it again if the new
  // station has no status either.
  while (!unproven_.empty()) {
    const int place = unproven_.front();
    unproven_.pop_front();
    if (stations_[place].statusAt == 0) return place;
  }
  return std::nullopt;
}

void PlantModel::Account(Station& s) {
  std::size_t chars = s.id.size() + s.lineReason.size();
  for (const Input& in : s.inputs) chars += in.name.size() + in.since.size();
  const std::size_t bytes = sizeof(Station) + 2 * (chars + s.eventChars) +
                            s.events.size() * sizeof(Event) +
                            s.history.size() * sizeof(HistoryEntry);
  // Replaces the row's old share of the total with the new one: with 10000 in all, a row going
  // from 800 to 900 gives 10100. It counts afresh each time, so calling it twice does no harm.
  bytes_ = bytes_ - s.bytes + bytes;
  s.bytes = bytes;
}

void PlantModel::TrimToBytes() {
  // The stations holding the most history and events give up their older
  // half first, until an eighth of the bound is free again; ids, names and
  // states stay.
  const std::size_t goal = limits_.bytes - limits_.bytes / 8;
  const auto trimmable = [](const Station& s) {
    return s.events.size() * kEventBytes + 2 * s.eventChars +
           s.history.size() * sizeof(HistoryEntry);
  };
  std::vector<std::pair<std::size_t, int>> order;
  while (bytes_ > goal) {
    order.clear();
    for (int i = 0; i < static_cast<int>(stations_.size()); ++i) {
      if (const std::size_t b = trimmable(stations_[i]); b > 0) {
        order.emplace_back(b, i);
      }
    }
    if (order.empty()) return;
    std::sort(order.begin(), order.end(), std::greater<>());
    for (const auto& [b, i] : order) {
      if (bytes_ <= goal) return;
      Station& s = stations_[i];
      // Half is rounded up: of 5 events 3 go, and a single one goes too. Each pass therefore
      // shrinks every row it reaches, and the outer loop ends at the goal or with nothing left to
      // trim. The kept counters stay, as readers work out their position from them.
      for (std::size_t n = (s.events.size() + 1) / 2; n > 0; --n) {
        s.eventChars -= s.events.front().text.size();
        s.events.pop_front();
      }
      for (std::size_t n = (s.history.size() + 1) / 2; n > 0; --n) {
        s.history.pop_front();
      }
      Account(s);
    }
  }
}

bool PlantModel::TakeStatus(Station& s, const QByteArray& payload,
                            std::int64_t now, Result& r) {
  const QByteArray word = payload.trimmed();
  Presence p;
  if (word == mqtt::kOnline) {
    p = Presence::kOnline;
  } else if (word == mqtt::kOffline) {
    p = Presence::kOffline;
  } else if (word.isEmpty()) {
    p = Presence::kUnknown;  // the retained status was cleared
  } else {
    return false;
  }
  if (p == s.presence) return true;
  // Only a fall from online counts. A first retained "offline" comes from unknown and changes the
  // row without this flag.
  r.wentOffline = p == Presence::kOffline && s.presence == Presence::kOnline;
  s.presence = p;
  s.lastChange = now;
  r.outcome = Outcome::kChanged;
  return true;
}

bool PlantModel::TakeLine(Station& s, const QByteArray& payload,
                          std::int64_t now, Result& r) {
  // The word alone, or an object {"state": word, "reason": text}; a lost
  // line may carry its reason after the word too.
  QByteArray word = payload.trimmed();
  QString reason;
  if (word.startsWith('{')) {
    const std::optional<QJsonObject> o = ObjectOf(payload);
    if (!o || !(*o)[u"state"].isString()) return false;
    const QJsonValue why = (*o)[u"reason"];
    if (!why.isUndefined() && !why.isString()) return false;
    word = (*o)[u"state"].toString().toUtf8();
    reason = Clipped(why.toString(), limits_.eventChars);
  } else {
    const qsizetype space = word.indexOf(' ');
    // For "word: cable cut" the space is at 5: the reason becomes "cable cut", the word is cut to
    // "word:" and then loses its colon.
    if (space > 0) {
      reason = mqtt::ShownText(QByteArrayView(word).sliced(space + 1).trimmed(),
                               limits_.eventChars);
      word.truncate(space);
      if (word.endsWith(':')) word.chop(1);
    }
  }
  Line l;
  if (word == mqtt::kLineIdle) {
    l = Line::kIdle;
  } else if (word == mqtt::kLineOk) {
    l = Line::kOk;
  } else if (word == mqtt::kLineLost) {
    l = Line::kLost;
  } else if (word.isEmpty() && reason.isEmpty()) {
    l = Line::kUnknown;
  } else {
    return false;
  }
  // Cleared before the comparison, so a remark sent with a line that is not lost never counts as a
  // change.
  if (l != Line::kLost) reason.clear();
  if (l == s.line && reason == s.lineReason) return true;
  r.lostLine =
      l == Line::kLost && s.line != Line::kLost && s.line != Line::kUnknown;
  // A new reason for a line already lost is a change of the row but does not move the time of its
  // last change.
  if (l != s.line) s.lastChange = now;
  s.line = l;
  s.lineReason = reason;
  r.outcome = Outcome::kChanged;
  return true;
}

bool PlantModel::TakeInput(Station& s, int input, const QByteArray& payload,
                           std::int64_t now, Result& r) {
  // The input number must be 1 to 16; Take has already refused 0, which would index before the
  // array.
  Input& in = s.inputs[input - 1];
  Input next;
  if (!payload.isEmpty()) {
    const std::optional<QJsonObject> o = ObjectOf(payload);
    if (!o) return false;
    const QJsonValue state = (*o)[u"state"];
    const QJsonValue name = (*o)[u"name"];
    const QJsonValue since = (*o)[u"since"];
    if (!state.isDouble() || (state.toDouble() != 0 && state.toDouble() != 1))
      return false;
    if (!name.isUndefined() && !name.isString()) return false;
    // A state whose moment the station does not know gives null.
    if (!since.isUndefined() && !since.isNull() && !since.isString())
      return false;
    next.state = state.toInt();
    next.name = Clipped(name.toString(), limits_.nameChars);
    next.since = Clipped(since.toString(), 64);
  }
  const bool stateChanged = next.state != in.state;
  // Both states must be known, so a first report or a clearing sets no bit. Input 3 going from 0
  // to 1 gives 1 << 2 = 4.
  if (stateChanged && in.state >= 0 && next.state >= 0) {
    r.inputsChanged = static_cast<std::uint16_t>(1u << (input - 1));
  }
  if (stateChanged || next.name != in.name || next.since != in.since) {
    r.outcome = Outcome::kChanged;
  }
  in = std::move(next);
  if (stateChanged) {
    // The moment the station gives for the change, unless it lies ahead
    // of ours.
    const std::optional<std::int64_t> at = CivilSecondsOf(in.since);
    // With now at 1000, a change dated 940 is kept as 940, while one dated 1100 or without a
    // readable time becomes 1000.
    s.lastChange = at && *at <= now ? *at : now;
  }
  return true;
}

bool PlantModel::TakeEvent(Station& s, const QByteArray& payload,
                           std::int64_t now) {
  const std::optional<QJsonObject> o = ObjectOf(payload);
  if (!o || !(*o)[u"text"].isString()) return false;
  // An event may hold several log lines (a start listing): one entry each.
  const QString text = (*o)[u"text"].toString().left(
      limits_.eventChars * static_cast<int>(limits_.eventsPerStation));
  // The cut above bounds the work of one message, by default to 1024 * 200 = 204800 characters.
  // All its lines get the same time.
  for (const QStringView line : QStringView(text).split(u'\n')) {
    s.events.push_back({now, Clipped(line.toString(), limits_.eventChars)});
    s.eventChars += s.events.back().text.size();
    ++s.eventsKept;
  }
  // Trimmed after the whole message is in, so the latest lines win: 198 kept and 5 new make 203,
  // and the oldest 3 go. Their characters must leave eventChars as well, or Account would
  // overstate the row.
  while (s.events.size() > limits_.eventsPerStation) {
    s.eventChars -= s.events.front().text.size();
    s.events.pop_front();
  }
  return true;
}

void PlantModel::Remember(Station& s, std::int64_t now) {
  HistoryEntry e{now, 0, 0, s.Live()};
  for (int i = 0; i < i18n::kInputCount; ++i) {
    if (s.inputs[i].state < 0) continue;
    // Known tells an input that is off from one never published: input 1 on, input 2 off and the
    // rest unpublished give known 3 and on 1.
    e.known |= static_cast<std::uint16_t>(1u << i);
    if (s.inputs[i].state == 1) e.on |= static_cast<std::uint16_t>(1u << i);
  }
  if (!s.history.empty()) {
    const HistoryEntry& last = s.history.back();
    // Changes that these three values do not show, such as a new name or a line going from idle to
    // lost, add no entry.
    if (last.on == e.on && last.known == e.known && last.live == e.live) return;
  }
  s.history.push_back(e);
  ++s.historyKept;
  while (s.history.size() > limits_.historyPerStation) s.history.pop_front();
}

}  // namespace plant
