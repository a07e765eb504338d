/*
 * Keeps one alarm per station and condition and hands each status change to the caller. Station
 * reports enter through Observe and silence is found by Tick; both use SetCondition. Operators'
 * decisions enter through TakeDecision as payloads or through Decide, and both use ApplyDecision.
 * Each path keeps the status from before, changes it, and lets Record turn the difference into
 * history and a Change. A decision can arrive before its condition is known, so it waits on the
 * alarm until decisionSpent says it was used. Times are compared as civil seconds, so `now` must
 * be counted as CivilSeconds counts.
 */
#include "plant/alarm_book.h"

#include <QDate>
#include <QTime>

#include "mqtt/topics.h"

namespace plant {

namespace {

constexpr std::int64_t kJulianDayOf1970 = 2440588;
constexpr int kConditionSlots = 3 + i18n::kInputCount;

// The line break keeps the two parts apart: ParseAlarmTopic refuses control characters in a
// station.
QString Key(const QString& station, Condition c) {
  return station + u'\n' + ConditionWord(c);
}

// The moment a station gives for an input's state, unless it lies ahead of
// ours or is none.
std::int64_t InputSince(const Input& in, std::int64_t fallback,
                        std::int64_t now) {
  const QDateTime t = QDateTime::fromString(in.since, Qt::ISODateWithMs);
  if (!t.isValid()) return fallback;
  // With `now` at 1000, a stated 990 is taken and 1010 gives the fallback, so no alarm begins in
  // the future.
  const std::int64_t at = CivilSeconds(t);
  return at <= now ? at : fallback;
}

}  // namespace

QString ConditionWord(Condition c) {
  switch (c.kind) {
    case ConditionKind::kOffline:
      return QLatin1String(mqtt::kAlarmOffline);
    case ConditionKind::kLineLost:
      return QLatin1String(mqtt::kAlarmLineLost);
    case ConditionKind::kNoReport:
      return QLatin1String(mqtt::kAlarmNoReport);
    case ConditionKind::kInput:
      break;
  }
  return QLatin1String(mqtt::kAlarmInputPrefix) + QString::number(c.input);
}

// The inverse of ConditionWord; any other word gives none.
std::optional<Condition> ConditionOfWord(QByteArrayView word) {
  if (word == mqtt::kAlarmOffline) return Condition{ConditionKind::kOffline};
  if (word == mqtt::kAlarmLineLost) return Condition{ConditionKind::kLineLost};
  if (word == mqtt::kAlarmNoReport) return Condition{ConditionKind::kNoReport};
  const QByteArrayView prefix(mqtt::kAlarmInputPrefix);
  if (!word.startsWith(prefix)) return std::nullopt;
  const QByteArrayView number = word.sliced(prefix.size());
  bool ok = false;
  // toInt alone would read "03" as 3; written back, 3 is "3", so the comparison below refuses it.
  const int n = number.toInt(&ok);
  // Exactly "1".."16": no sign, no leading zero, no blank.
  if (!ok || n < 1 || n > i18n::kInputCount ||
      QByteArray::number(n) != number) {
    return std::nullopt;
  }
  return Condition{ConditionKind::kInput, n};
}

// True also for a condition ParseAlarmTopic refuses, such as "input-17": only the kind of topic is
// looked at.
bool IsAlarmTopic(const QString& prefix, const QByteArray& topic) {
  const std::optional<mqtt::StationTopic> parts =
      mqtt::ReadStationTopic(prefix.toUtf8(), topic);
  return parts && parts->kind == mqtt::TopicKind::kAlarm;
}

std::optional<AlarmTopic> ParseAlarmTopic(const QString& prefix,
                                          const QByteArray& topic) {
  const QByteArray head = prefix.toUtf8();
  const std::optional<mqtt::StationTopic> parts =
      mqtt::ReadStationTopic(head, topic);
  if (!parts || parts->kind != mqtt::TopicKind::kAlarm) return std::nullopt;
  const QByteArrayView id = parts->station;
  const QByteArrayView word = parts->condition;
  // Malformed bytes are replaced here, so such an id no longer equals its bytes when converted
  // back below.
  const QString station = QString::fromUtf8(id);
  // One topic level of valid UTF-8 without control characters.
  if (id.isEmpty() || id.size() > 512 || station.toUtf8() != id) {
    return std::nullopt;
  }
  for (const QChar c : station) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  }
  const std::optional<Condition> c = ConditionOfWord(word);
  if (!c) return std::nullopt;
  return AlarmTopic{station, *c};
}

// Counts local wall-clock time without its offset: ten seconds into the day after 1 January 1970
// gives 1 * 86400 + 10 = 86410. Milliseconds are cut off.
std::int64_t CivilSeconds(const QDateTime& at) {
  const QDateTime local = at.toLocalTime();
  return (local.date().toJulianDay() - kJulianDayOf1970) * 86400 +
         local.time().msecsSinceStartOfDay() / 1000;
}

QDateTime CivilDateTime(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and rest
  // -1, which become day -1 and 86399, the last second of 1969.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  return QDateTime(
      QDate::fromJulianDay(days + kJulianDayOf1970),
      QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest) * 1000));
}

int AlarmRules::AbnormalState(const QString& station, int input) const {
  const QString n = QString::number(input);
  if (const auto it = abnormal.constFind(station + u'/' + n);
      it != abnormal.cend()) {
    return *it;
  }
  return abnormal.value(QStringLiteral("*/") + n, -1);
}

AlarmPriority AlarmRules::PriorityOf(const QString& station,
                                     Condition c) const {
  switch (c.kind) {
    case ConditionKind::kOffline:
    case ConditionKind::kLineLost:
      return AlarmPriority::kHigh;
    case ConditionKind::kNoReport:
      return AlarmPriority::kMedium;
    case ConditionKind::kInput:
      break;
  }
  const QString n = QString::number(c.input);
  if (const auto it = inputPriority.constFind(station + u'/' + n);
      it != inputPriority.cend()) {
    return *it;
  }
  return inputPriority.value(QStringLiteral("*/") + n, AlarmPriority::kMedium);
}

// Empty as well when the alarm is still acknowledged but its decision has since been removed or
// replaced by one of another kind.
QString Alarm::AcknowledgedBy() const {
  if (status.state != AlarmState::kActiveAcknowledged || !decision ||
      decision->kind != mqtt::AlarmDecision::Kind::kAcknowledged) {
    return {};
  }
  return decision->who;
}

AlarmBook::AlarmBook(AlarmRules rules) : rules_(std::move(rules)) {}

// One bit per condition for StationWatch's `seen`: the three station conditions take bits 0 to 2,
// input 1 takes bit 3 and input 16 bit 18.
int AlarmBook::Bit(Condition c) {
  switch (c.kind) {
    case ConditionKind::kOffline:
      return 1;
    case ConditionKind::kLineLost:
      return 1 << 1;
    case ConditionKind::kNoReport:
      return 1 << 2;
    case ConditionKind::kInput:
      break;
  }
  static_assert(kConditionSlots <= 32);
  return 1 << (2 + c.input);
}

std::optional<int> AlarmBook::Find(const QString& station,
                                   Condition condition) const {
  const auto it = index_.constFind(Key(station, condition));
  if (it == index_.cend()) return std::nullopt;
  return *it;
}

// Finds the alarm or appends a new one. Nothing here removes or reorders alarms, so an index, once
// given out, stays good.
int AlarmBook::Slot(const QString& station, Condition condition) {
  if (const std::optional<int> i = Find(station, condition)) return *i;
  Alarm a;
  a.station = station;
  a.condition = condition;
  // Asked once, when the alarm is made; the alarm keeps this priority afterwards.
  a.priority = rules_.PriorityOf(station, condition);
  alarms_.push_back(std::move(a));
  const int index = static_cast<int>(alarms_.size()) - 1;
  index_.insert(Key(station, condition), index);
  return index;
}

// Called after the status was changed, with the status from before. An equal status leaves no
// trace, so callers can call it without checking whether anything happened; the oldest entries go
// once the history exceeds kHistory.
std::optional<AlarmBook::Change> AlarmBook::Record(int index,
                                                   AlarmStatus before,
                                                   std::int64_t now,
                                                   const QString& who,
                                                   const QString& note) {
  Alarm& a = alarms_[index];
  if (a.status == before) return std::nullopt;
  a.changed = now;
  a.history.push_back({now, a.status, who, note});
  while (a.history.size() > Alarm::kHistory) a.history.pop_front();
  return Change{index, before, a.status};
}

void AlarmBook::SetCondition(const QString& station, Condition c, bool active,
                             std::int64_t since, std::int64_t now,
                             std::vector<Change>& changes) {
  StationWatch& w = stations_[station];
  // Read before the bit is set: it tells a condition found at the start from one that changed
  // while being watched.
  const bool first = !(w.seen & Bit(c));
  w.seen |= Bit(c);
  std::optional<int> found = Find(station, c);
  if (!found && !active) return;  // normal, and never anything else
  const int index = found ? *found : Slot(station, c);
  Alarm& a = alarms_[index];
  if (a.status.active == active) return;
  // Taken before both the activation and a waiting acknowledgement, so the two together make one
  // Change.
  const AlarmStatus before = a.status;
  a.status = Apply(a.status, active ? AlarmInput::kActive : AlarmInput::kClear);
  // Set before ApplyDecision, which compares the acknowledgement's time with it. Clearing keeps
  // the last start.
  if (active) a.since = since;
  const bool acknowledgement =
      a.decision &&
      a.decision->kind == mqtt::AlarmDecision::Kind::kAcknowledged;
  if (active && acknowledgement && !a.decisionSpent) {
    if (first) {
      // Found holding at the start: an acknowledgement heard before is the
      // answer to it, unless it is older than the condition.
      ApplyDecision(a, now);
    } else {
      // A new activation: the answer to the last one is not an answer.
      a.decisionSpent = true;
    }
  }
  if (auto change = Record(index, before, now)) changes.push_back(*change);
}

// Needs a decision on the alarm. It marks the decision spent even when it had no effect, except
// for an acknowledgement of a condition not yet seen, which SetCondition tries again.
void AlarmBook::ApplyDecision(Alarm& a, std::int64_t now) {
  const mqtt::AlarmDecision& d = *a.decision;
  switch (d.kind) {
    case mqtt::AlarmDecision::Kind::kAcknowledged: {
      const StationWatch w = stations_.value(a.station);
      // Kept until the condition is known.
      if (!(w.seen & Bit(a.condition))) return;
      // With a start of 1000, an acknowledgement made at 990 answers an earlier activation and
      // changes nothing. A start of 0 means unknown, and then no acknowledgement is too old.
      if (a.since > 0 && CivilSeconds(d.time) < a.since) break;  // stale
      a.status = Apply(a.status, AlarmInput::kAcknowledge);
      break;
    }
    case mqtt::AlarmDecision::Kind::kShelved: {
      const std::int64_t until = CivilSeconds(d.until);
      // A shelving that ended before it was heard, say until 500 when `now` is 600, must not take
      // effect.
      if (until > now) a.status = Apply(a.status, AlarmInput::kShelve, until);
      break;
    }
    case mqtt::AlarmDecision::Kind::kUnshelved:
      a.status = Apply(a.status, AlarmInput::kUnshelve);
      break;
    case mqtt::AlarmDecision::Kind::kOutOfService:
      a.status = Apply(a.status, AlarmInput::kRemoveFromService);
      break;
    case mqtt::AlarmDecision::Kind::kInService:
      a.status = Apply(a.status, AlarmInput::kReturnToService);
      break;
  }
  a.decisionSpent = true;
}

// Applies one station's present state to its alarms. `retained` says the state may be older than
// its arrival, which matters only for conditions not seen before.
std::vector<AlarmBook::Change> AlarmBook::Observe(const Station& s,
                                                  std::int64_t now,
                                                  bool retained) {
  std::vector<Change> changes;
  StationWatch& w = stations_[s.id];
  w.heard = now;
  w.online = s.presence == Presence::kOnline;
  // Gives 0, an unknown start, for a condition first met in a retained state, since `now` would
  // make an earlier acknowledgement look stale. It must be evaluated before SetCondition marks the
  // condition as seen.
  const auto since = [&](Condition c) {
    const bool first = !(stations_[s.id].seen & Bit(c));
    return first && retained ? std::int64_t{0} : now;
  };
  const Condition offline{ConditionKind::kOffline};
  const Condition lost{ConditionKind::kLineLost};
  const Condition silent{ConditionKind::kNoReport};
  // While presence is unknown neither condition is marked as seen, so an acknowledgement heard
  // early keeps waiting.
  if (s.presence != Presence::kUnknown) {
    SetCondition(s.id, offline, s.presence == Presence::kOffline,
                 since(offline), now, changes);
    // A line is only lost while its station runs; offline says the rest.
    SetCondition(s.id, lost,
                 s.presence == Presence::kOnline && s.line == Line::kLost,
                 since(lost), now, changes);
  }
  // Only here does the no-report alarm clear; Tick raises it.
  if (s.presence == Presence::kOnline) {
    SetCondition(s.id, silent, false, now, now, changes);
  }
  // An input's state counts only while it is live; otherwise the alarm
  // keeps what it last knew.
  if (s.Live()) {
    for (int n = 1; n <= i18n::kInputCount; ++n) {
      const Input& in = s.inputs[n - 1];
      const int abnormal = rules_.AbnormalState(s.id, n);
      const Condition c{ConditionKind::kInput, n};
      if (abnormal < 0) {
        // No longer an alarm at all (its rule was taken away): normal.
        const std::optional<int> i = Find(s.id, c);
        // The reset also drops shelving and out of service. Find is used rather than Slot, so an
        // input without a rule gets no alarm.
        if (i && !(alarms_[*i].status == AlarmStatus{})) {
          const AlarmStatus before = alarms_[*i].status;
          alarms_[*i].status = AlarmStatus{};
          if (auto change = Record(*i, before, now)) changes.push_back(*change);
        }
        continue;
      }
      // A negative state is no state yet: the input stays unseen and its alarm unchanged.
      if (in.state < 0) continue;
      SetCondition(s.id, c, in.state == abnormal, InputSince(in, since(c), now),
                   now, changes);
    }
  }
  return changes;
}

// Moves the moment silence is counted from. An unknown station is not added; Observe does that.
void AlarmBook::Heard(const QString& station, std::int64_t now) {
  const auto it = stations_.find(station);
  if (it != stations_.end()) it->heard = now;
}

// False only for a payload that cannot be read, which changes nothing. An empty payload removes
// the decision but not its effect: a shelved alarm stays shelved.
bool AlarmBook::TakeDecision(const AlarmTopic& topic, const QByteArray& payload,
                             std::int64_t now, std::vector<Change>& changes) {
  if (payload.isEmpty()) {
    // Removed: nothing is decided any more; the state stays as it is.
    if (const std::optional<int> i = Find(topic.station, topic.condition)) {
      alarms_[*i].decision.reset();
      alarms_[*i].decisionSpent = false;
    }
    return true;
  }
  const std::optional<mqtt::AlarmDecision> d =
      mqtt::ParseAlarmDecision(payload);
  if (!d) return false;
  // Makes the alarm even when the condition was never reported, so that a decision arriving before
  // the station's state is not lost.
  const int index = Slot(topic.station, topic.condition);
  Alarm& a = alarms_[index];
  // Our own, or one heard again after a resubscription.
  if (a.decision && *a.decision == *d) return true;
  a.decision = d;
  a.decisionSpent = false;
  const AlarmStatus before = a.status;
  ApplyDecision(a, now);
  if (auto change = Record(index, before, now, d->who, d->note)) {
    changes.push_back(*change);
  }
  return true;
}

// Takes a decision directly, without a payload. Because it is stored, TakeDecision ignores an
// equal one heard later. An index out of range gives none.
std::optional<AlarmBook::Change> AlarmBook::Decide(int index,
                                                   const mqtt::AlarmDecision& d,
                                                   std::int64_t now) {
  if (index < 0 || static_cast<std::size_t>(index) >= alarms_.size()) {
    return std::nullopt;
  }
  Alarm& a = alarms_[index];
  a.decision = d;
  a.decisionSpent = false;
  const AlarmStatus before = a.status;
  ApplyDecision(a, now);
  return Record(index, before, now, d.who, d.note);
}

// Ends what has run out by `now`, then looks for silent stations. It must be called regularly, as
// no report arrives to trigger either.
std::vector<AlarmBook::Change> AlarmBook::Tick(std::int64_t now) {
  std::vector<Change> changes;
  for (std::size_t i = 0; i < alarms_.size(); ++i) {
    const AlarmStatus before = alarms_[i].status;
    alarms_[i].status = Expire(before, now);
    if (auto change = Record(static_cast<int>(i), before, now)) {
      changes.push_back(*change);
    }
  }
  if (rules_.silentSeconds > 0) {
    const Condition silent{ConditionKind::kNoReport};
    for (auto it = stations_.begin(); it != stations_.end(); ++it) {
      const StationWatch w = *it;
      // Only a station last seen online can be silent; for others, offline says it.
      if (!w.online || now - w.heard < rules_.silentSeconds) continue;
      // The alarm starts when the limit was reached, not when it was noticed: last heard at 1000
      // with a limit of 600, a call at 1650 gives 1600. Later calls find it active and change
      // nothing.
      SetCondition(it.key(), silent, true, w.heard + rules_.silentSeconds, now,
                   changes);
    }
  }
  return changes;
}

}  // namespace plant
