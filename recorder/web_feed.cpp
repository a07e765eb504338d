/*
 * Turns broker messages into the JSON and the counts that the web routes serve from state_. Take
 * sends alarm topics to book_ and the rest to model_, then lets book_ observe the station the
 * message was for. Events reach state_ at once from Take, while station views, the alarm list and
 * the counts wait for Flush, which Tick calls after the alarm book has seen the time. The methods
 * share model_, book_, counts_ and dirty_ without taking a lock here, so calls must not overlap.
 */
#include "recorder/web_feed.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "mqtt/broker_input.h"
#include "mqtt/payloads.h"
#include "mqtt/topics.h"
#include "recorder/web_state.h"

namespace recorder {
namespace {

// A station's event topic: its last level is "event".
bool IsEventTopic(const QByteArray& topic) {
  // The slash belongs to the match, so a last level that merely ends in the same letters does not
  // count.
  return topic.endsWith(QByteArray("/") + mqtt::level::kEvent);
}

// Compact form puts no line breaks between tokens and escapes those inside strings, so the result
// fits the one data line of a stream event.
std::string Compact(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
std::string Compact(const QJsonArray& a) {
  return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

QString PresenceWord(plant::Presence p) {
  switch (p) {
    case plant::Presence::kOnline:
      return QLatin1String(mqtt::kOnline);
    case plant::Presence::kOffline:
      return QLatin1String(mqtt::kOffline);
    case plant::Presence::kUnknown:
      break;
  }
  return QStringLiteral("unknown");
}

QString LineWord(plant::Line l) {
  switch (l) {
    case plant::Line::kIdle:
      return QLatin1String(mqtt::kLineIdle);
    case plant::Line::kOk:
      return QLatin1String(mqtt::kLineOk);
    case plant::Line::kLost:
      return QLatin1String(mqtt::kLineLost);
    case plant::Line::kUnknown:
      break;
  }
  return QStringLiteral("unknown");
}

// These words become keys of the dropped counts in Flush, which assigns rather than adds, so each
// fault needs a word of its own: two that shared "other" would overwrite each other.
const char* FaultWord(plant::Fault f) {
  switch (f) {
    case plant::Fault::kTopic:
      return "topic";
    case plant::Fault::kStationId:
      return "stationId";
    case plant::Fault::kTooManyStations:
      return "tooManyStations";
    case plant::Fault::kTooLarge:
      return "tooLarge";
    case plant::Fault::kPayload:
      return "payload";
    case plant::Fault::kBacklog:
      return "backlog";
    case plant::Fault::kMemory:
      return "memory";
  }
  return "other";
}

// Suppression goes first: an alarm that is shelved while active and unacknowledged reads
// "shelved". AlarmJson sends active separately, so that fact is not lost.
QString AlarmStateWord(const plant::AlarmStatus& status) {
  switch (status.suppression) {
    case plant::Suppression::kShelved:
      return QStringLiteral("shelved");
    case plant::Suppression::kOutOfService:
      return QStringLiteral("outOfService");
    case plant::Suppression::kNone:
      break;
  }
  switch (status.state) {
    case plant::AlarmState::kActiveUnacknowledged:
      return QStringLiteral("unacknowledged");
    case plant::AlarmState::kActiveAcknowledged:
      return QStringLiteral("acknowledged");
    case plant::AlarmState::kReturnedUnacknowledged:
      return QStringLiteral("returned");
    case plant::AlarmState::kNormal:
      break;
  }
  return QStringLiteral("normal");
}

QString PriorityWord(plant::AlarmPriority p) {
  switch (p) {
    case plant::AlarmPriority::kHigh:
      return QStringLiteral("high");
    case plant::AlarmPriority::kMedium:
      return QStringLiteral("medium");
    case plant::AlarmPriority::kLow:
      break;
  }
  return QStringLiteral("low");
}

// Zero or less stands for no time and becomes null, so the page does not get a date in 1970.
QJsonValue CivilIso(std::int64_t seconds) {
  if (seconds <= 0) return QJsonValue(QJsonValue::Null);
  return mqtt::IsoTime(plant::CivilDateTime(seconds));
}

QJsonObject AlarmJson(const plant::Alarm& a) {
  QJsonObject o;
  o[u"station"] = a.station;
  o[u"condition"] = plant::ConditionWord(a.condition);
  o[u"priority"] = PriorityWord(a.priority);
  o[u"state"] = AlarmStateWord(a.status);
  o[u"active"] = a.status.active;
  o[u"since"] = CivilIso(a.since);
  o[u"changed"] = CivilIso(a.changed);
  o[u"who"] = a.AcknowledgedBy();
  o[u"note"] = QString();
  // A decision still in force supplies both who and note, replacing the name set above; once
  // spent, it no longer shows its note.
  if (a.decision && !a.decisionSpent) {
    o[u"who"] = a.decision->who;
    o[u"note"] = a.decision->note;
  }
  if (a.status.suppression == plant::Suppression::kShelved)
    o[u"until"] = CivilIso(a.status.shelvedUntil);
  return o;
}

// Shown in the alarm list: wanting an answer, active, or suppressed.
bool Listed(const plant::Alarm& a) {
  return a.status.state != plant::AlarmState::kNormal ||
         a.status.suppression != plant::Suppression::kNone;
}

}  // namespace

WebFeed::WebFeed(QString prefix, WebState& state)
    : prefix_(std::move(prefix)), state_(state), model_(prefix_) {}

void WebFeed::TakeChanges(
    const std::vector<plant::AlarmBook::Change>& changes) {
  for (const plant::AlarmBook::Change& c : changes) {
    alarmsChanged_ = true;
    const plant::Alarm& a = book_.Alarms()[static_cast<std::size_t>(c.alarm)];
    // An alarm may belong to a station the model has no row for. The alarm list is still marked as
    // changed, but there is no station to publish.
    if (const auto row = model_.Find(a.station)) Publish(*row);
  }
}

void WebFeed::Take(const QByteArray& topic, const QByteArray& payload,
                   const QDateTime& now, bool retained) {
  const std::int64_t civil = plant::CivilSeconds(now);
  if (plant::IsAlarmTopic(prefix_, topic)) {
    const auto alarm = plant::ParseAlarmTopic(prefix_, topic);
    std::vector<plant::AlarmBook::Change> changes;
    // Three ways out of a failure: a topic that does not parse is dropped as kTopic, and a refused
    // payload as kPayload, but an empty payload on a good topic counts as an alarm message. In
    // MQTT an empty retained payload is how a topic is cleared, so it is no error.
    if (!alarm || !book_.TakeDecision(*alarm, payload, civil, changes)) {
      if (!alarm || !payload.isEmpty()) {
        model_.CountDropped(
            alarm ? plant::Fault::kPayload : plant::Fault::kTopic, topic);
        ++outcomes_["dropped"];
        return;
      }
    }
    ++outcomes_["alarm"];
    TakeChanges(changes);
    return;
  }
  const auto r = model_.Take(topic, payload, civil);
  if (r.outcome == plant::PlantModel::Outcome::kDropped) {
    ++outcomes_["dropped"];
    return;
  }
  ++outcomes_[r.outcome == plant::PlantModel::Outcome::kChanged ? "changed"
                                                                : "unchanged"];
  const plant::Station& s =
      model_.Stations()[static_cast<std::size_t>(r.station)];
  TakeChanges(book_.Observe(s, civil, retained));
  if (IsEventTopic(topic)) {
    Counts& c = counts_[s.id];
    const QJsonObject e = QJsonDocument::fromJson(payload).object();
    // QoS 1 may deliver an event twice; a repeat must not raise the count or reach the stream
    // again.
    if (!FirstSight(c, e.value(u"id").toString())) return;
    ++c.events;
    // The time of arrival at the recorder, not the time written in the event.
    c.lastEventSeconds = static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0;
    QJsonObject out;
    out[u"station"] = s.id;
    for (const char* key : {"id", "kind", "time", "language"})
      if (e.value(QLatin1String(key)).isString())
        out[QLatin1String(key)] =
            mqtt::ShownText(e.value(QLatin1String(key)).toString(), 64);
    out[u"text"] = s.events.empty() ? QString() : s.events.back().text;
    if (e.value(u"input").isDouble()) out[u"input"] = e.value(u"input");
    if (e.value(u"state").isDouble()) out[u"state"] = e.value(u"state");
    state_.PutEvent(s.id.toStdString(), Compact(out), c.lastEventSeconds);
  }
  if (r.outcome == plant::PlantModel::Outcome::kChanged || r.added)
    Publish(r.station);
}

// Tells whether an event id of the form run:number is new, remembering per run every number up to
// contiguous plus the loose ones in above. Numbers 1, 2, 4 leave contiguous at 2 and above holding
// 4; then 3 closes the gap and contiguous becomes 4, so a second 3 is refused. The last colon
// splits the id, so a run may itself contain colons.
bool WebFeed::FirstSight(Counts& c, const QString& id) {
  const qsizetype colon = id.lastIndexOf(u':');
  bool ok = false;
  const std::int64_t seq = colon > 0 ? id.mid(colon + 1).toLongLong(&ok) : 0;
  if (!ok || seq < 1) return true;  // nothing to tell it by
  const QString run = id.left(colon);
  auto it = std::find_if(c.runs.begin(), c.runs.end(),
                         [&](const RunSeen& r) { return r.run == run; });
  if (it == c.runs.end()) {
    c.runs.push_back(RunSeen{run, 0, {}});
    // Four runs are kept per station, and the one added first goes. An event from a forgotten run
    // would count as new.
    if (c.runs.size() > 4) c.runs.pop_front();
    it = c.runs.end() - 1;
  }
  RunSeen& r = *it;
  if (seq <= r.contiguous || r.above.count(seq)) return false;
  r.above.insert(seq);
  // Above 1024 loose numbers the lowest is absorbed even across a gap, which bounds the memory. If
  // a run is first seen at 500, the entry 1524 is the 1025th: contiguous jumps to 500 and then
  // runs on to 1524. Numbers below such a jump count as seen from then on.
  while (!r.above.empty() &&
         (*r.above.begin() == r.contiguous + 1 || r.above.size() > 1024)) {
    r.contiguous = std::max(r.contiguous, *r.above.begin());
    r.above.erase(r.above.begin());
  }
  return true;
}

void WebFeed::Tick(const QDateTime& now) {
  // Before Flush, so alarms that change by time alone go out in the same round.
  TakeChanges(book_.Tick(plant::CivilSeconds(now)));
  Flush();
}

QJsonArray WebFeed::StationAlarms(const QString& station) const {
  QJsonArray list;
  for (const plant::Alarm& a : book_.Alarms())
    if (a.station == station && Listed(a)) list.append(AlarmJson(a));
  return list;
}

void WebFeed::Build(int row) {
  const plant::Station& s = model_.Stations()[static_cast<std::size_t>(row)];
  StationView view;
  QJsonObject o;
  o[u"id"] = s.id;
  o[u"status"] = PresenceWord(s.presence);
  o[u"line"] = LineWord(s.line);
  o[u"lineReason"] = s.lineReason;
  o[u"live"] = s.Live();
  o[u"lastChange"] = CivilIso(s.lastChange);
  QJsonArray inputs;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    const plant::Input& in = s.inputs[static_cast<std::size_t>(i)];
    QJsonObject input;
    // Numbered from 1 for the page, while view.inputs below keeps the index from 0.
    input[u"n"] = i + 1;
    input[u"name"] = in.name;
    input[u"state"] = in.state;
    input[u"since"] = in.since;
    inputs.append(input);
    view.inputs[static_cast<std::size_t>(i)] = in.state;
  }
  o[u"inputs"] = inputs;
  o[u"alarms"] = StationAlarms(s.id);
  // Creates a zero entry for a station that has had no event yet, so its view shows 0 events.
  const Counts& c = counts_[s.id];
  view.json = Compact(o);
  view.up = s.presence == plant::Presence::kOnline;
  view.lineOk = s.line == plant::Line::kOk;
  view.events = c.events;
  view.lastEventSeconds = c.lastEventSeconds;
  state_.PutStation(s.id.toStdString(), std::move(view));
}

void WebFeed::Flush() {
  for (const int row : dirty_) Build(row);
  dirty_.clear();
  if (alarmsChanged_) {
    // The whole list is sent each time, not the difference, so an alarm that is no longer listed
    // disappears by being absent.
    QJsonArray all;
    for (const plant::Alarm& a : book_.Alarms())
      if (Listed(a)) all.append(AlarmJson(a));
    state_.PutAlarms(Compact(all));
    alarmsChanged_ = false;
  }
  std::map<std::string, std::uint64_t> dropped;
  for (int f = 0; f < plant::kFaultCount; ++f)
    dropped[FaultWord(static_cast<plant::Fault>(f))] =
        model_.Dropped(static_cast<plant::Fault>(f));
  state_.SetCounts(outcomes_, std::move(dropped));
  // Last, after all the puts above, so whoever it wakes finds this round complete.
  state_.Notify();
}

}  // namespace recorder
