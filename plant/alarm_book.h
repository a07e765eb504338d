// The plant's alarms, derived from what the broker holds: each station's
// conditions (offline, line lost, no report for a configured time, an input
// in its abnormal state) read from the plant model, and the operators'
// decisions (acknowledged, shelved, out of service) read from the stations'
// alarm topics. A view that starts late derives the same states from the
// retained messages as one that watched it all happen.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "mqtt/payloads.h"
#include "plant/alarm_state.h"
#include "plant/plant_model.h"

namespace plant {

enum class ConditionKind : std::uint8_t {
  kOffline,
  kLineLost,
  kNoReport,
  kInput
};

struct Condition {
  ConditionKind kind = ConditionKind::kOffline;
  int input = 0;  // kInput: 1..16

  bool operator==(const Condition&) const = default;
};

// The condition's word on the alarm topic (mqtt/topics.h), and back.
QString ConditionWord(Condition condition);
std::optional<Condition> ConditionOfWord(QByteArrayView word);

// `<prefix>/<station>/alarm/<condition>`: the station and the condition.
struct AlarmTopic {
  QString station;
  Condition condition;
};
std::optional<AlarmTopic> ParseAlarmTopic(const QString& prefix,
                                          const QByteArray& topic);
// True when the topic is under some station's alarm topics at all, valid
// or not.
bool IsAlarmTopic(const QString& prefix, const QByteArray& topic);

// Seconds of the plant view's clock (local civil time), and back.
std::int64_t CivilSeconds(const QDateTime& at);
QDateTime CivilDateTime(std::int64_t seconds);

// What the plant's settings make an alarm.
struct AlarmRules {
  // No message from an online station for this long raises its "no
  // report" alarm; 0: none.
  std::int64_t silentSeconds = 0;
  // The abnormal state of an input, by "<station>/<n>" or "*/<n>" (every
  // station): 1 abnormal when on, 0 when off; not listed: never.
  QHash<QString, int> abnormal;
  // The priority of an input's alarm by the same keys; medium otherwise.
  QHash<QString, AlarmPriority> inputPriority;

  int AbnormalState(const QString& station, int input) const;
  AlarmPriority PriorityOf(const QString& station, Condition condition) const;
};

struct AlarmHistoryEntry {
  std::int64_t at;
  AlarmStatus status;
  QString who;  // the operator, when a decision made the change
  QString note;
};

struct Alarm {
  QString station;
  Condition condition;
  AlarmPriority priority = AlarmPriority::kMedium;
  AlarmStatus status;
  // When the condition last began: the station's own time where it gives
  // one, else when the view saw it; 0 when it held before the view started
  // and nothing tells since when.
  std::int64_t since = 0;
  std::int64_t changed = 0;  // the last change of the status
  // The last decision heard on its topic, and whether it is spent (applied
  // to an activation that is over, or older than the activation).
  std::optional<mqtt::AlarmDecision> decision;
  bool decisionSpent = false;
  // Every change since the view started, at most kHistory of them.
  std::deque<AlarmHistoryEntry> history;
  static constexpr std::size_t kHistory = 200;

  // Who acknowledged the current activation, if anyone did.
  QString AcknowledgedBy() const;
};

class AlarmBook {
 public:
  struct Change {
    int alarm;  // index into Alarms()
    AlarmStatus before;
    AlarmStatus after;
  };

  explicit AlarmBook(AlarmRules rules = {});
  void SetRules(AlarmRules rules) { rules_ = std::move(rules); }
  const AlarmRules& Rules() const { return rules_; }

  // The station as the model shows it now, after a message from it at
  // `now`; `retained` when that message was a retained one (at a view's
  // start: a condition found holding then has no known beginning).
  std::vector<Change> Observe(const Station& station, std::int64_t now,
                              bool retained);
  // A message from the station that changed nothing: it is not silent.
  void Heard(const QString& station, std::int64_t now);
  // A message on an alarm topic: a decision, or empty for none. False
  // (nothing changed) when the payload is not a decision.
  bool TakeDecision(const AlarmTopic& topic, const QByteArray& payload,
                    std::int64_t now, std::vector<Change>& changes);
  // A decision of this view's operator, applied at once; its copy from the
  // broker is then recognised as known.
  std::optional<Change> Decide(int alarm, const mqtt::AlarmDecision& decision,
                               std::int64_t now);
  // Shelvings that end, stations that fell silent.
  std::vector<Change> Tick(std::int64_t now);

  const std::deque<Alarm>& Alarms() const { return alarms_; }
  std::optional<int> Find(const QString& station, Condition condition) const;

 private:
  struct StationWatch {
    std::uint32_t seen = 0;  // bit per condition whose value is known
    std::int64_t heard = 0;
    bool online = false;
  };
  static int Bit(Condition c);
  int Slot(const QString& station, Condition condition);
  void SetCondition(const QString& station, Condition c, bool active,
                    std::int64_t since, std::int64_t now,
                    std::vector<Change>& changes);
  void ApplyDecision(Alarm& a, std::int64_t now);
  std::optional<Change> Record(int index, AlarmStatus before, std::int64_t now,
                               const QString& who = {},
                               const QString& note = {});

  AlarmRules rules_;
  std::deque<Alarm> alarms_;
  QHash<QString, int> index_;  // "<station>\n<condition word>"
  QHash<QString, StationWatch> stations_;
};

}  // namespace plant
