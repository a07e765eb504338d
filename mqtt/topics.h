// The topic names a station publishes under:
//
//   <prefix>/<station>/status        online / offline (retained, last will)
//   <prefix>/<station>/line          idle / ok / lost (retained)
//   <prefix>/<station>/input/<1..16> the input's state (retained)
//   <prefix>/<station>/event         one message per log event
//   <prefix>/<station>/dump          the last memory dump's cells (retained)
//   <prefix>/<station>/alarm/<condition>  an operator's last decision on
//                                    that alarm (retained, JSON; below)
//   homeassistant/binary_sensor/<station>_<n>/config   discovery (optional)
//
// Prefix and station are single topic levels (mqtt::IsTopicLevel).
#pragma once

#include <QString>

namespace mqtt {

class Topics {
 public:
  Topics(const QString& prefix, const QString& station)
      : base_(prefix + u'/' + station), station_(station) {}

  QString status() const { return base_ + QStringLiteral("/status"); }
  QString line() const { return base_ + QStringLiteral("/line"); }
  QString input(int n) const {  // n: 1 to 16
    return base_ + QStringLiteral("/input/") + QString::number(n);
  }
  QString event() const { return base_ + QStringLiteral("/event"); }
  QString dump() const { return base_ + QStringLiteral("/dump"); }
  // `condition`: one of the alarm condition words below.
  QString alarm(const QString& condition) const {
    return base_ + QStringLiteral("/alarm/") + condition;
  }
  QString discovery(int n) const {
    return QStringLiteral("homeassistant/binary_sensor/") + station_ + u'_' +
           QString::number(n) + QStringLiteral("/config");
  }
  // Every station's topics under `prefix`: for a reading client.
  static QString AllStations(const QString& prefix) {
    return prefix + QStringLiteral("/#");
  }

 private:
  QString base_;
  QString station_;
};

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
