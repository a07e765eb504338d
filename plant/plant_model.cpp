#include "plant/plant_model.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>

namespace plant {

namespace {

bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
}

QString Clipped(const QString& text, int chars) {
  QString out = text.left(chars);
  for (QChar& c : out) {
    if (IsControl(c.unicode())) c = QChar::ReplacementCharacter;
  }
  return out;
}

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
  return (local.date().toJulianDay() - kJulianDayOf1970) * 86400 +
         local.time().msecsSinceStartOfDay() / 1000;
}

}  // namespace

QString Printable(QByteArrayView bytes, int chars) {
  return Clipped(QString::fromUtf8(bytes.first(
                     std::min<qsizetype>(bytes.size(), 4 * qsizetype{chars}))),
                 chars);
}

int Station::Rank() const {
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

void PlantModel::CountDropped(Fault fault, const QByteArray& topic) {
  ++dropped_[static_cast<int>(fault)];
  if (!first_) first_.emplace(fault, Printable(topic, 200));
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
  // <prefix>/<station>/<kind>: the station is one level, the kind is
  // status, line, event, dump or input/<1..16>.
  const QByteArray head = prefix_.toUtf8() + '/';
  if (!topic.startsWith(head)) return Drop(Fault::kTopic, topic);
  const QByteArrayView rest = QByteArrayView(topic).sliced(head.size());
  const qsizetype slash = rest.indexOf('/');
  if (slash <= 0) return Drop(Fault::kTopic, topic);
  const QByteArrayView kind = rest.sliced(slash + 1);
  int input = 0;
  if (kind.startsWith("input/")) {
    const QByteArrayView number = kind.sliced(6);
    bool ok = false;
    input = number.toInt(&ok);
    // Exactly "1".."16": no sign, no leading zero, no blank.
    if (!ok || input < 1 || input > i18n::kInputCount ||
        QByteArray::number(input) != number) {
      return Drop(Fault::kTopic, topic);
    }
  } else if (kind != "status" && kind != "line" && kind != "event" &&
             kind != "dump") {
    return Drop(Fault::kTopic, topic);
  }

  const QByteArrayView idBytes = rest.first(slash);
  const QString id = QString::fromUtf8(idBytes);
  if (idBytes.size() > 4 * limits_.idChars || id.size() > limits_.idChars ||
      id.contains(QChar::ReplacementCharacter) ||
      std::any_of(id.begin(), id.end(),
                  [](QChar c) { return IsControl(c.unicode()); })) {
    return Drop(Fault::kStationId, topic);
  }

  // A new station costs memory only once one of its messages is good.
  const std::optional<int> known = Find(id);
  if (!known && stations_.size() >= limits_.stations) {
    return Drop(Fault::kTooManyStations, topic);
  }
  Station fresh;
  fresh.id = id;
  Station& s = known ? stations_[*known] : fresh;

  Result r{Outcome::kUnchanged};
  bool good = false;
  if (kind == "status") {
    good = TakeStatus(s, payload, now, r);
  } else if (kind == "line") {
    good = TakeLine(s, payload, now, r);
  } else if (input > 0) {
    good = TakeInput(s, input, payload, now, r);
  } else if (kind == "event") {
    good = TakeEvent(s, payload, now);
    if (good) r.outcome = Outcome::kChanged;
  } else {
    good = payload.isEmpty() || ObjectOf(payload).has_value();
  }
  if (!good) return Drop(Fault::kPayload, topic);

  if (!known) {
    r.station = static_cast<int>(stations_.size());
    r.added = true;
    r.outcome = Outcome::kChanged;
    stations_.push_back(std::move(fresh));
    index_.insert(id, r.station);
  } else {
    r.station = *known;
  }
  Station& row = stations_[r.station];
  if (kind != "event" && kind != "dump" && r.outcome == Outcome::kChanged) {
    Remember(row, now);
  }
  if (r.added && row.lastChange == 0) row.lastChange = now;
  return r;
}

bool PlantModel::TakeStatus(Station& s, const QByteArray& payload,
                            std::int64_t now, Result& r) {
  const QByteArray word = payload.trimmed();
  Presence p;
  if (word == "online") {
    p = Presence::kOnline;
  } else if (word == "offline") {
    p = Presence::kOffline;
  } else if (word.isEmpty()) {
    p = Presence::kUnknown;  // the retained status was cleared
  } else {
    return false;
  }
  if (p == s.presence) return true;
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
    if (space > 0) {
      reason = Printable(QByteArrayView(word).sliced(space + 1).trimmed(),
                         limits_.eventChars);
      word.truncate(space);
      if (word.endsWith(':')) word.chop(1);
    }
  }
  Line l;
  if (word == "idle") {
    l = Line::kIdle;
  } else if (word == "ok") {
    l = Line::kOk;
  } else if (word == "lost") {
    l = Line::kLost;
  } else if (word.isEmpty() && reason.isEmpty()) {
    l = Line::kUnknown;
  } else {
    return false;
  }
  if (l != Line::kLost) reason.clear();
  if (l == s.line && reason == s.lineReason) return true;
  r.lostLine =
      l == Line::kLost && s.line != Line::kLost && s.line != Line::kUnknown;
  if (l != s.line) s.lastChange = now;
  s.line = l;
  s.lineReason = reason;
  r.outcome = Outcome::kChanged;
  return true;
}

bool PlantModel::TakeInput(Station& s, int input, const QByteArray& payload,
                           std::int64_t now, Result& r) {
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
  for (const QStringView line : QStringView(text).split(u'\n')) {
    s.events.push_back({now, Clipped(line.toString(), limits_.eventChars)});
    ++s.eventsKept;
  }
  while (s.events.size() > limits_.eventsPerStation) s.events.pop_front();
  return true;
}

void PlantModel::Remember(Station& s, std::int64_t now) {
  HistoryEntry e{now, 0, 0, s.Live()};
  for (int i = 0; i < i18n::kInputCount; ++i) {
    if (s.inputs[i].state < 0) continue;
    e.known |= static_cast<std::uint16_t>(1u << i);
    if (s.inputs[i].state == 1) e.on |= static_cast<std::uint16_t>(1u << i);
  }
  if (!s.history.empty()) {
    const HistoryEntry& last = s.history.back();
    if (last.on == e.on && last.known == e.known && last.live == e.live) return;
  }
  s.history.push_back(e);
  ++s.historyKept;
  while (s.history.size() > limits_.historyPerStation) s.history.pop_front();
}

}  // namespace plant
