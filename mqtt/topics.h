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
  QString replay() const { return base_ + QStringLiteral("/replay"); }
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

}  // namespace mqtt
