// The messages a station publishes: UTF-8 JSON (or one plain word where a
// topic holds a state), times in ISO 8601 with their offset from UTC.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "mqtt/station_events.h"
#include "mqtt/topics.h"

namespace mqtt {

// "2026-12-31T14:05:09.123+02:00": local time with its offset.
QString IsoTime(const QDateTime& at);

// "lv", "ru", "en".
const char* LanguageCode(i18n::Language language);

// The name of an event kind in the payload's "kind": "runStart", "change"...
const char* EventKindName(EventKind kind);

// idle, ok, or "lost: <reason>" ("lost" without a reason).
QByteArray LinePayload(const LineStatus& line);

// {"state":0|1,"name":"...","since":"..."}
QByteArray InputPayload(const InputStatus& input);

// {"id":"<run>:<seq>","seq":n,"kind":"...","time":"...","text":"...",
//  "language":"en", and the kind's fields}. `run` tells one publishing
// process from the next, so run and seq together name one event for ever.
QByteArray EventPayload(const LogEvent& event, const QString& run,
                        std::int64_t seq);

// {"time":"...","cells":[{"date":"2009-04-17","time":"08:05:00",
//  "mark":"start","empty":false,"states":[...],"bytes":[...]},...]};
// a date or time that no calendar holds is null.
QByteArray DumpPayload(const Dump& dump);

// An operator's decision on an alarm (topics.h: the alarm topics).
struct AlarmDecision {
  enum class Kind {
    kAcknowledged,
    kShelved,
    kUnshelved,
    kOutOfService,
    kInService
  };
  Kind kind = Kind::kAcknowledged;
  QString who;
  QString note;
  QDateTime time;
  QDateTime until;  // kShelved

  bool operator==(const AlarmDecision&) const = default;
};
QByteArray AlarmDecisionPayload(const AlarmDecision& decision);
// The decision a payload holds, or none when it is not one: not JSON, an
// unknown state, no valid time, a shelving without its end; texts longer
// than `chars` are cut.
std::optional<AlarmDecision> ParseAlarmDecision(const QByteArray& payload,
                                                int chars = 256);

// Home Assistant's discovery message for input n as a binary sensor of
// `deviceClass`, named as the relay; available while the station is online
// and its line is not lost; one device per station, with this program's
// version.
QByteArray DiscoveryPayload(
    const Topics& topics, const QString& station, int input,
    const std::string& name,
    const QString& deviceClass = QStringLiteral("power"));

}  // namespace mqtt
