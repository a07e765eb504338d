#include "recorder/web_feed.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "mqtt/broker_input.h"
#include "mqtt/payloads.h"
#include "recorder/web_state.h"

namespace recorder {
namespace {

std::string Compact(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}
std::string Compact(const QJsonArray& a) {
  return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

QString PresenceWord(plant::Presence p) {
  switch (p) {
    case plant::Presence::kOnline:
      return QStringLiteral("online");
    case plant::Presence::kOffline:
      return QStringLiteral("offline");
    case plant::Presence::kUnknown:
      break;
  }
  return QStringLiteral("unknown");
}

QString LineWord(plant::Line l) {
  switch (l) {
    case plant::Line::kIdle:
      return QStringLiteral("idle");
    case plant::Line::kOk:
      return QStringLiteral("ok");
    case plant::Line::kLost:
      return QStringLiteral("lost");
    case plant::Line::kUnknown:
      break;
  }
  return QStringLiteral("unknown");
}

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

QJsonValue Iso(std::int64_t seconds) {
  if (seconds <= 0) return QJsonValue(QJsonValue::Null);
  return mqtt::IsoTime(QDateTime::fromSecsSinceEpoch(seconds));
}

}  // namespace

WebFeed::WebFeed(QString prefix, WebState& state)
    : prefix_(std::move(prefix)), state_(state), model_(prefix_) {}

bool WebFeed::TakeAlarm(const QByteArray& topic, const QByteArray& payload) {
  // <prefix>/<station>/alarm/<condition>
  const QByteArray head = prefix_.toUtf8() + '/';
  if (!topic.startsWith(head)) return false;
  const QList<QByteArray> levels = topic.sliced(head.size()).split('/');
  if (levels.size() != 3 || levels[1] != "alarm") return false;
  if (!mqtt::IsReceivedTopicLevel(levels[0], model_.limits().idChars) ||
      !mqtt::IsReceivedTopicLevel(levels[2], 64)) {
    model_.CountDropped(plant::Fault::kStationId, topic);
    return true;
  }
  const QString station = QString::fromUtf8(levels[0]);
  const QString condition = QString::fromUtf8(levels[2]);
  auto& alarms = published_[station];
  if (payload.isEmpty()) {
    alarms.erase(condition);  // the retained state cleared
  } else {
    if (payload.size() > 4096) {
      model_.CountDropped(plant::Fault::kTooLarge, topic);
      return true;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject() || !doc.object().value(u"state").isString()) {
      model_.CountDropped(plant::Fault::kPayload, topic);
      return true;
    }
    QJsonObject kept;
    for (const char* key : {"state", "who", "note", "time", "until"}) {
      const QJsonValue v = doc.object().value(QLatin1String(key));
      if (v.isString())
        kept[QLatin1String(key)] = mqtt::ShownText(v.toString(), 256);
    }
    alarms[condition] = PublishedAlarm{kept};
  }
  alarmsChanged_ = true;
  if (const auto row = model_.Find(station)) Publish(*row);
  return true;
}

void WebFeed::Take(const QByteArray& topic, const QByteArray& payload,
                   std::int64_t nowMs) {
  if (TakeAlarm(topic, payload)) {
    ++outcomes_["alarm"];
    return;
  }
  const auto r = model_.Take(topic, payload, nowMs / 1000);
  if (r.outcome == plant::PlantModel::Outcome::kDropped) {
    ++outcomes_["dropped"];
    return;
  }
  ++outcomes_[r.outcome == plant::PlantModel::Outcome::kChanged ? "changed"
                                                                : "unchanged"];
  const plant::Station& s =
      model_.Stations()[static_cast<std::size_t>(r.station)];
  if (topic.endsWith("/event")) {
    Counts& c = counts_[s.id];
    ++c.events;
    c.lastEventSeconds = static_cast<double>(nowMs) / 1000.0;
    const QJsonObject e = QJsonDocument::fromJson(payload).object();
    QJsonObject out;
    out[u"station"] = s.id;
    for (const char* key : {"id", "kind", "time", "language"})
      if (e.value(QLatin1String(key)).isString())
        out[QLatin1String(key)] =
            mqtt::ShownText(e.value(QLatin1String(key)).toString(), 64);
    out[u"text"] = s.events.empty() ? QString() : s.events.back().text;
    if (e.value(u"input").isDouble()) out[u"input"] = e.value(u"input");
    if (e.value(u"state").isDouble()) out[u"state"] = e.value(u"state");
    state_.PutEvent(Compact(out));
  }
  if (r.outcome == plant::PlantModel::Outcome::kChanged || r.added ||
      topic.endsWith("/event")) {
    alarmsChanged_ = true;
    Publish(r.station);
  }
}

QJsonArray WebFeed::StationAlarms(const plant::Station& s) const {
  QJsonArray list;
  const auto published = published_.find(s.id);
  auto add = [&](const QString& condition, const QString& priority,
                 bool active) {
    QJsonObject a;
    a[u"station"] = s.id;
    a[u"condition"] = condition;
    a[u"priority"] = priority;
    a[u"active"] = active;
    bool known = false;
    if (published != published_.end()) {
      const auto it = published->second.find(condition);
      if (it != published->second.end()) {
        for (auto v = it->second.state.begin(); v != it->second.state.end();
             ++v)
          a[v.key()] = v.value();
        known = true;
      }
    }
    if (!known) a[u"state"] = QStringLiteral("unacknowledged");
    // An alarm that is not active and has nobody's state left is normal.
    if (!active && (!known || a[u"state"].toString() == u"normal")) return;
    list.append(a);
  };
  add(QStringLiteral("offline"), QStringLiteral("high"),
      s.presence == plant::Presence::kOffline);
  add(QStringLiteral("line"), QStringLiteral("high"),
      s.presence == plant::Presence::kOnline && s.line == plant::Line::kLost);
  if (published != published_.end())
    for (const auto& [condition, alarm] : published->second)
      if (condition != u"offline" && condition != u"line") {
        const QString st = alarm.state.value(u"state").toString();
        if (st != u"normal") add(condition, QStringLiteral("medium"), false);
      }
  return list;
}

void WebFeed::Publish(int row) {
  const plant::Station& s = model_.Stations()[static_cast<std::size_t>(row)];
  StationView view;
  QJsonObject o;
  o[u"id"] = s.id;
  o[u"status"] = PresenceWord(s.presence);
  o[u"line"] = LineWord(s.line);
  o[u"lineReason"] = s.lineReason;
  o[u"live"] = s.Live();
  o[u"lastChange"] = Iso(s.lastChange);
  QJsonArray inputs;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    const plant::Input& in = s.inputs[static_cast<std::size_t>(i)];
    QJsonObject input;
    input[u"n"] = i + 1;
    input[u"name"] = in.name;
    input[u"state"] = in.state;
    input[u"since"] = in.since;
    inputs.append(input);
    view.inputs[static_cast<std::size_t>(i)] = in.state;
  }
  o[u"inputs"] = inputs;
  o[u"alarms"] = StationAlarms(s);
  const Counts& c = counts_[s.id];
  o[u"events"] = static_cast<qint64>(c.events);
  view.json = Compact(o);
  view.up = s.presence == plant::Presence::kOnline;
  view.lineOk = s.line == plant::Line::kOk;
  view.events = c.events;
  view.lastEventSeconds = c.lastEventSeconds;
  state_.PutStation(s.id.toStdString(), std::move(view));
}

void WebFeed::Flush() {
  if (alarmsChanged_) {
    QJsonArray all;
    for (const plant::Station& s : model_.Stations())
      for (const QJsonValue& a : StationAlarms(s)) all.append(a);
    state_.PutAlarms(Compact(all));
    alarmsChanged_ = false;
  }
  std::map<std::string, std::uint64_t> dropped;
  for (int f = 0; f < plant::kFaultCount; ++f)
    dropped[FaultWord(static_cast<plant::Fault>(f))] =
        model_.Dropped(static_cast<plant::Fault>(f));
  state_.SetCounts(outcomes_, std::move(dropped));
}

}  // namespace recorder
