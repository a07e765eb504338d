// The topic names a station publishes under:
//
//   <prefix>/<station>/status        online / offline (retained, last will)
//   <prefix>/<station>/line          idle / ok / lost (retained)
//   <prefix>/<station>/input/<1..16> the input's state (retained)
//   <prefix>/<station>/event         one message per log event
//   <prefix>/<station>/dump          the last memory dump's cells (retained)
//   <prefix>/<station>/replay        a recorder asks for events again:
//                                    {"run":"...","from":seq,"to":seq}, each
//                                    field optional; the answer comes on
//                                    event, with the events' own payloads
//   <prefix>/<station>/alarm/<condition>  an operator's last decision on
//                                    that alarm (retained, JSON; below)
//   homeassistant/binary_sensor/<station>_<n>/config   discovery (optional)
//
// Prefix and station are single topic levels (mqtt::IsTopicLevel).
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string>

namespace mqtt {

// The levels under a station's topic, as above.
namespace level {
inline constexpr char kStatus[] = "status";
inline constexpr char kLine[] = "line";
inline constexpr char kInput[] = "input";
inline constexpr char kEvent[] = "event";
inline constexpr char kDump[] = "dump";
inline constexpr char kAlarm[] = "alarm";
inline constexpr char kReplay[] = "replay";  // written by a recorder only
}  // namespace level

class Topics {
 public:
  Topics(const QString& prefix, const QString& station)
      : base_(prefix + u'/' + station), station_(station) {}

  QString status() const { return Under(level::kStatus); }
  QString line() const { return Under(level::kLine); }
  QString input(int n) const {  // n: 1 to 16
    return Under(level::kInput) + u'/' + QString::number(n);
  }
  QString event() const { return Under(level::kEvent); }
  QString dump() const { return Under(level::kDump); }
  QString replay() const { return Under(level::kReplay); }
  // `condition`: one of the alarm condition words below.
  QString alarm(const QString& condition) const {
    return Under(level::kAlarm) + u'/' + condition;
  }
  QString discovery(int n) const {
    return QStringLiteral("homeassistant/binary_sensor/") + station_ + u'_' +
           QString::number(n) + QStringLiteral("/config");
  }
  // Every station's topics under `prefix`: for a reading client.
  static QString AllStations(const QString& prefix) {
    return prefix + QStringLiteral("/#");
  }
  // The topic filter of `levels` ("status", "input/+", "#") of every
  // station under `prefix`.
  static QString EveryStation(const QString& prefix, const QString& levels) {
    return prefix + QStringLiteral("/+/") + levels;
  }

 private:
  QString Under(const char* name) const {
    return base_ + u'/' + QLatin1String(name);
  }

  QString base_;
  QString station_;
};

// One of a station's topics as a reader finds it, by the layout above.
enum class TopicKind { kStatus, kLine, kInput, kEvent, kDump, kAlarm, kOther };
struct StationTopic {
  QByteArrayView station;  // the level after the prefix; may be empty
  QByteArrayView levels;   // what follows the station's level
  TopicKind kind = TopicKind::kOther;
  // Of an input's topic: 1 to 16, or 0 when its level is not exactly one of
  // those numbers (no sign, no leading zero, no blank).
  int input = 0;
  QByteArrayView condition;  // of an alarm's topic: its last level
};

// `topic` read as one of a station's topics under `prefix`; none when it
// is not under the prefix or holds no station level.
inline std::optional<StationTopic> ReadStationTopic(QByteArrayView prefix,
                                                    QByteArrayView topic) {
  if (topic.size() <= prefix.size() || !topic.startsWith(prefix) ||
      topic[prefix.size()] != '/') {
    return std::nullopt;
  }
  const QByteArrayView rest = topic.sliced(prefix.size() + 1);
  const qsizetype slash = rest.indexOf('/');
  if (slash < 0) return std::nullopt;
  StationTopic t;
  t.station = rest.first(slash);
  t.levels = rest.sliced(slash + 1);
  const auto isLevel = [&](const char* name) { return t.levels == name; };
  const auto under = [&](const char* name) {
    const qsizetype n = qsizetype(std::char_traits<char>::length(name));
    return t.levels.size() > n && t.levels.startsWith(name) &&
           t.levels[n] == '/';
  };
  if (isLevel(level::kStatus)) {
    t.kind = TopicKind::kStatus;
  } else if (isLevel(level::kLine)) {
    t.kind = TopicKind::kLine;
  } else if (isLevel(level::kEvent)) {
    t.kind = TopicKind::kEvent;
  } else if (isLevel(level::kDump)) {
    t.kind = TopicKind::kDump;
  } else if (under(level::kInput)) {
    t.kind = TopicKind::kInput;
    const QByteArrayView number =
        t.levels.sliced(sizeof(level::kInput));  // after "input/"
    bool ok = false;
    const int n = number.toInt(&ok);
    if (ok && n >= 1 && n <= 16 && QByteArray::number(n) == number) {
      t.input = n;
    }
  } else if (under(level::kAlarm)) {
    t.kind = TopicKind::kAlarm;
    t.condition = t.levels.sliced(sizeof(level::kAlarm));  // after "alarm/"
  }
  return t;
}

inline constexpr char kOnline[] = "online";
inline constexpr char kOffline[] = "offline";
inline constexpr char kLineIdle[] = "idle";
inline constexpr char kLineOk[] = "ok";
inline constexpr char kLineLost[] = "lost";

// The alarm conditions of a station, as the last level of its alarm
// topics: offline, line lost, no report for a configured time, and input n
// in its abnormal state ("input-1" .. "input-16").
inline constexpr char kAlarmOffline[] = "offline";
inline constexpr char kAlarmLineLost[] = "lost";
inline constexpr char kAlarmNoReport[] = "silent";
inline constexpr char kAlarmInputPrefix[] = "input-";

// An alarm decision, retained on the alarm's topic so that every view (and
// the recorder, and the page) shows the same state, a view started later
// too; an empty retained message removes it. Its JSON object:
//   "state"  what the operator decided: one of the words below
//   "who"    the operator's name as they gave it
//   "note"   the operator's note, may be empty
//   "time"   when, ISO 8601 with its offset
//   "until"  for "shelved" only: when the shelving ends by itself
// An acknowledgement holds for the activation it was made in: one that is
// older than the condition's own time (an input's "since") is stale.
namespace alarm_field {
inline constexpr char kState[] = "state";
inline constexpr char kWho[] = "who";
inline constexpr char kNote[] = "note";
inline constexpr char kTime[] = "time";
inline constexpr char kUntil[] = "until";
}  // namespace alarm_field
inline constexpr char kAlarmAcknowledged[] = "acknowledged";
inline constexpr char kAlarmShelved[] = "shelved";
inline constexpr char kAlarmUnshelved[] = "unshelved";
inline constexpr char kAlarmOutOfService[] = "outOfService";
inline constexpr char kAlarmInService[] = "inService";

}  // namespace mqtt
