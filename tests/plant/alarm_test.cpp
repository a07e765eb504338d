// The alarms without a window: every transition of one alarm as a table,
// shelving that ends by itself, out of service; then the plant's book,
// derived from the model's stations and the decisions on the broker as a
// view that starts late sees them.
#include <gtest/gtest.h>

#include <QDateTime>
#include <ostream>

#include "mqtt/payloads.h"
#include "plant/alarm_book.h"
#include "plant/alarm_state.h"
#include "plant/plant_model.h"

namespace {

using plant::AlarmBook;
using plant::AlarmInput;
using plant::AlarmState;
using plant::AlarmStatus;
using plant::Condition;
using plant::ConditionKind;
using plant::Suppression;
using Kind = mqtt::AlarmDecision::Kind;

// A fixed moment in seconds. The tests pass the time into each call, so nothing here waits or
// depends on the machine's clock.
constexpr std::int64_t kNow = 1'700'000'000;

constexpr AlarmStatus kNormal{};
// The second field says whether the condition itself holds now, apart from what the operator did
// about it: true for both active states, false once it has returned.
constexpr AlarmStatus kActive{AlarmState::kActiveUnacknowledged, true};
constexpr AlarmStatus kAcked{AlarmState::kActiveAcknowledged, true};
constexpr AlarmStatus kReturned{AlarmState::kReturnedUnacknowledged, false};
// While suppressed, the state is kNormal and the true or false beside it goes on following the
// condition. That flag alone decides what the alarm becomes when the suppression ends.
constexpr AlarmStatus kShelvedActive{AlarmState::kNormal, true,
                                     Suppression::kShelved, kNow + 60};
constexpr AlarmStatus kShelvedClear{AlarmState::kNormal, false,
                                    Suppression::kShelved, kNow + 60};
// Out of service carries no end time, in contrast to the shelved values above.
constexpr AlarmStatus kOutActive{AlarmState::kNormal, true,
                                 Suppression::kOutOfService};
constexpr AlarmStatus kOutClear{AlarmState::kNormal, false,
                                Suppression::kOutOfService};

// One row of the table: the status before, one input, and the status expected after it.
struct TransitionCase {
  const char* name;
  AlarmStatus from;
  AlarmInput input;
  AlarmStatus to;
};
// GoogleTest finds this by its name and prints the case's name when a row fails, in place of the
// raw bytes of the struct.
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

class AlarmTransitions : public testing::TestWithParam<TransitionCase> {};

TEST_P(AlarmTransitions, GoWhereTheStandardSays) {
  const TransitionCase& c = GetParam();
  // The third argument is the moment a shelving would end. It is passed for all rows and has to
  // equal the kNow + 60 inside kShelvedActive, or the row "ActiveShelved" would not match.
  EXPECT_EQ(plant::Apply(c.from, c.input, kNow + 60), c.to);
}

// Two ways lead from active to normal: acknowledged and then clear, or clear (kReturned) and then
// acknowledged. Suppression does not remember an acknowledgement: kAcked taken out of service
// becomes kOutActive, and back in service it is kActive, to be acknowledged again. Inputs that do
// not fit the status, such as shelving what is out of service, leave it as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, AlarmTransitions,
    testing::Values(
        TransitionCase{"NormalRaised", kNormal, AlarmInput::kActive, kActive},
        TransitionCase{"NormalClearStays", kNormal, AlarmInput::kClear,
                       kNormal},
        TransitionCase{"NormalAckIgnored", kNormal, AlarmInput::kAcknowledge,
                       kNormal},
        TransitionCase{"ActiveAcknowledged", kActive, AlarmInput::kAcknowledge,
                       kAcked},
        TransitionCase{"ActiveReturns", kActive, AlarmInput::kClear, kReturned},
        TransitionCase{"ActiveAgainStays", kActive, AlarmInput::kActive,
                       kActive},
        TransitionCase{"AckedClearsToNormal", kAcked, AlarmInput::kClear,
                       kNormal},
        TransitionCase{"AckedAgainStays", kAcked, AlarmInput::kAcknowledge,
                       kAcked},
        TransitionCase{"ReturnedAckedToNormal", kReturned,
                       AlarmInput::kAcknowledge, kNormal},
        TransitionCase{"ReturnedRaisedAgain", kReturned, AlarmInput::kActive,
                       kActive},
        TransitionCase{"ActiveShelved", kActive, AlarmInput::kShelve,
                       kShelvedActive},
        TransitionCase{"ShelvedFollowsQuietly", kShelvedActive,
                       AlarmInput::kClear, kShelvedClear},
        TransitionCase{"ShelvedAckIgnored", kShelvedActive,
                       AlarmInput::kAcknowledge, kShelvedActive},
        TransitionCase{"UnshelvedStillActiveIsNew", kShelvedActive,
                       AlarmInput::kUnshelve, kActive},
        TransitionCase{"UnshelvedClearIsNormal", kShelvedClear,
                       AlarmInput::kUnshelve, kNormal},
        TransitionCase{"AckedOutOfService", kAcked,
                       AlarmInput::kRemoveFromService, kOutActive},
        TransitionCase{"OutOfServiceFollowsQuietly", kOutActive,
                       AlarmInput::kClear, kOutClear},
        TransitionCase{"OutOfServiceNotShelved", kOutActive,
                       AlarmInput::kShelve, kOutActive},
        TransitionCase{"ShelvedTakenOutOfService", kShelvedActive,
                       AlarmInput::kRemoveFromService, kOutActive},
        TransitionCase{"BackInServiceStillActive", kOutActive,
                       AlarmInput::kReturnToService, kActive},
        TransitionCase{"BackInServiceClear", kOutClear,
                       AlarmInput::kReturnToService, kNormal},
        TransitionCase{"UnshelveOfUnshelvedIgnored", kActive,
                       AlarmInput::kUnshelve, kActive}),
    [](const auto& info) { return std::string(info.param.name); });

// The end belongs to the time after the shelving: with an end of kNow + 60, second 59 is still
// shelved and second 60 is not. If the condition still holds the alarm comes back unacknowledged,
// otherwise it is normal.
TEST(AlarmShelving, EndsByItselfAtItsMomentAndNotBefore) {
  EXPECT_EQ(plant::Expire(kShelvedActive, kNow + 59), kShelvedActive);
  EXPECT_EQ(plant::Expire(kShelvedActive, kNow + 60), kActive);
  EXPECT_EQ(plant::Expire(kShelvedClear, kNow + 61), kNormal);
  // Out of service has no end of its own.
  EXPECT_EQ(plant::Expire(kOutActive, kNow + 1'000'000), kOutActive);
}

// --- The book -----------------------------------------------------------

// A station as the model leaves it.
plant::Station StationOf(const char* id, plant::Presence presence,
                         plant::Line line = plant::Line::kOk,
                         std::uint16_t on = 0) {
  plant::Station s;
  s.id = QString::fromUtf8(id);
  s.presence = presence;
  s.line = line;
  // Bit 0 of the mask is input 1. With on = 0b101, inputs 1 and 3 get state 1 and the other
  // fourteen get 0, so a station built here has no input of unknown state.
  for (int i = 0; i < 16; ++i) s.inputs[i].state = (on >> i) & 1;
  return s;
}

// Builds the payload with the same writer that AlarmDecisionPayload's own test reads back, so
// TakeDecision gets bytes as they would come from the broker. Kinds other than kShelved leave
// until at 0.
QByteArray Decision(Kind kind, const char* who, std::int64_t at,
                    std::int64_t until = 0) {
  mqtt::AlarmDecision d;
  d.kind = kind;
  d.who = QString::fromUtf8(who);
  d.note = QStringLiteral("checked");
  d.time = plant::CivilDateTime(at);
  d.until = plant::CivilDateTime(until);
  return mqtt::AlarmDecisionPayload(d);
}

// Gives a reference into the book, not a copy. Tests take it once and read it again after later
// calls, so they see the alarm as it then stands.
const plant::Alarm& Of(const AlarmBook& book, const char* station,
                       Condition c) {
  const std::optional<int> i = book.Find(QString::fromUtf8(station), c);
  EXPECT_TRUE(i.has_value()) << station;
  // A missing alarm has already failed the test through EXPECT_TRUE. The static object gives the
  // returned reference something that lives on, so the test can run to its end and report the
  // rest.
  static const plant::Alarm none;
  return i ? book.Alarms()[*i] : none;
}

// Conditions of the station as a whole carry no input number; those of an input add it, as in
// {ConditionKind::kInput, 3}.
const Condition kOffline{ConditionKind::kOffline};
const Condition kLost{ConditionKind::kLineLost};
const Condition kSilent{ConditionKind::kNoReport};

// The last argument of Observe tells the book that this is what the view found at its start, not
// something it saw happen. The alarm is raised all the same, but its beginning is unknown and
// since stays 0.
TEST(AlarmBookAtStart, AStationOfflineBeforeTheViewIsAnActiveAlarm) {
  AlarmBook book;
  const auto changes =
      book.Observe(StationOf("st", plant::Presence::kOffline), kNow, true);
  ASSERT_EQ(changes.size(), 1u);
  const plant::Alarm& a = Of(book, "st", kOffline);
  EXPECT_EQ(a.status, kActive);
  EXPECT_EQ(a.priority, plant::AlarmPriority::kHigh);
  EXPECT_EQ(a.since, 0);  // nothing says since when
  // Online with its line up: no alarm at all.
  EXPECT_TRUE(
      book.Observe(StationOf("ok", plant::Presence::kOnline), kNow, true)
          .empty());
  EXPECT_FALSE(book.Find(QStringLiteral("ok"), kOffline));
}

TEST(AlarmBookAtStart, AnAcknowledgementHeardFirstAnswersTheAlarmFoundLater) {
  AlarmBook book;
  std::vector<AlarmBook::Change> changes;
  // Retained messages come in any order: the decision before the status.
  ASSERT_TRUE(book.TakeDecision({QStringLiteral("st"), kOffline},
                                Decision(Kind::kAcknowledged, "Anna", kNow - 5),
                                kNow, changes));
  EXPECT_TRUE(changes.empty());
  book.Observe(StationOf("st", plant::Presence::kOffline), kNow, true);
  const plant::Alarm& a = Of(book, "st", kOffline);
  // The decision heard earlier was kept and is applied as the alarm is raised. With since at 0,
  // its time of kNow - 5 is not older than the alarm.
  EXPECT_EQ(a.status, kAcked);
  EXPECT_EQ(a.AcknowledgedBy(), QStringLiteral("Anna"));

  // Heard again after a resubscription: known, nothing changes.
  changes.clear();
  // A broker sends its retained messages again after a new subscription, so taking the same
  // decision twice must leave the status alone and report no change.
  ASSERT_TRUE(book.TakeDecision({QStringLiteral("st"), kOffline},
                                Decision(Kind::kAcknowledged, "Anna", kNow - 5),
                                kNow, changes));
  EXPECT_TRUE(changes.empty());

  // Back online: normal. Offline again: a new alarm, which the old
  // acknowledgement does not answer, even when heard again.
  book.Observe(StationOf("st", plant::Presence::kOnline), kNow + 1, false);
  // The alarm was acknowledged, so it goes straight to normal without waiting as returned. The
  // reference a still shows this same alarm.
  EXPECT_EQ(a.status, kNormal);
  book.Observe(StationOf("st", plant::Presence::kOffline), kNow + 2, false);
  EXPECT_EQ(a.status, kActive);
  EXPECT_EQ(a.since, kNow + 2);
  // The retained acknowledgement dates from kNow - 5 and this alarm from kNow + 2. Matching by
  // station and condition alone would let the old answer silence the new alarm.
  ASSERT_TRUE(book.TakeDecision({QStringLiteral("st"), kOffline},
                                Decision(Kind::kAcknowledged, "Anna", kNow - 5),
                                kNow + 3, changes));
  EXPECT_EQ(a.status, kActive);
  // The name is gone as well, so the new alarm does not show the operator who answered the
  // previous one.
  EXPECT_EQ(a.AcknowledgedBy(), QString());
}

// An acknowledgement counts only for an alarm that began before it. The input changed at kNow - 10
// and the decision is from kNow - 100, so it answered something earlier.
TEST(AlarmBookAtStart, AnAcknowledgementOlderThanTheInputsChangeIsStale) {
  plant::AlarmRules rules;
  // The key is a station and an input number, with "*" for the station meaning all of them; the
  // value is the state that counts as abnormal.
  rules.abnormal.insert(QStringLiteral("*/3"), 1);
  AlarmBook book(rules);
  plant::Station s =
      StationOf("st", plant::Presence::kOnline, plant::Line::kOk, 0b100);
  // Input 3 sits at index 2. Its since is ISO text, as a station sends it, and the book has to
  // read it back to the same seconds, kNow - 10.
  s.inputs[2].since = plant::CivilDateTime(kNow - 10).toString(Qt::ISODate);
  std::vector<AlarmBook::Change> changes;
  const Condition input3{ConditionKind::kInput, 3};
  book.TakeDecision({QStringLiteral("st"), input3},
                    Decision(Kind::kAcknowledged, "Old", kNow - 100), kNow,
                    changes);
  book.Observe(s, kNow, true);
  const plant::Alarm& a = Of(book, "st", input3);
  EXPECT_EQ(a.status, kActive);
  EXPECT_EQ(a.since, kNow - 10);  // the station's own time
  // No priority was set in the rules, so this is the default for an input, below the kHigh of an
  // offline station.
  EXPECT_EQ(a.priority, plant::AlarmPriority::kMedium);
}

// The first Observe, with true, gives the book a healthy station to compare with. The later ones
// pass false, so what they bring counts as happening now and gets the time of the call as since.
TEST(AlarmBookLive, LostLineReturnsAndIsAcknowledgedByName) {
  AlarmBook book;
  book.Observe(StationOf("st", plant::Presence::kOnline), kNow, true);
  auto changes = book.Observe(
      StationOf("st", plant::Presence::kOnline, plant::Line::kLost), kNow + 1,
      false);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].after, kActive);
  const plant::Alarm& a = Of(book, "st", kLost);
  EXPECT_EQ(a.since, kNow + 1);
  book.Observe(StationOf("st", plant::Presence::kOnline), kNow + 2, false);
  EXPECT_EQ(a.status, kReturned);
  // The kind is left at its default, which works as an acknowledgement here: it takes the alarm
  // from kReturned to kNormal.
  mqtt::AlarmDecision d;
  d.who = QStringLiteral("Ilze");
  d.time = plant::CivilDateTime(kNow + 3);
  // Decide takes the alarm's place in the book, as Find gives it, while TakeDecision takes the
  // station and condition from a topic. Both end in the same transitions.
  const auto change =
      book.Decide(*book.Find(QStringLiteral("st"), kLost), d, kNow + 3);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->after, kNormal);
  // The history since the view started, with the operator's name.
  ASSERT_EQ(a.history.size(), 3u);
  EXPECT_EQ(a.history.back().who, QStringLiteral("Ilze"));
  EXPECT_EQ(a.history.back().at, kNow + 3);
}

// One alarm is taken through shelving, its end, out of service and back while the station stays
// offline throughout. After each suppression it must therefore be kActive again.
TEST(AlarmBookLive, ShelvingAndServiceComeFromTheBrokerAndEndOnTime) {
  AlarmBook book;
  book.Observe(StationOf("st", plant::Presence::kOffline), kNow, false);
  std::vector<AlarmBook::Change> changes;
  ASSERT_TRUE(book.TakeDecision(
      {QStringLiteral("st"), kOffline},
      Decision(Kind::kShelved, "Jānis", kNow, kNow + 60), kNow, changes));
  const plant::Alarm& a = Of(book, "st", kOffline);
  EXPECT_EQ(a.status.suppression, Suppression::kShelved);
  // Time moves in the book only through the moment passed in. The shelving ends with the Tick at
  // kNow + 60, which has to report it as a change so that a view can redraw the alarm.
  EXPECT_TRUE(book.Tick(kNow + 59).empty());
  changes = book.Tick(kNow + 60);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(a.status, kActive);

  // A shelving that ended before it was heard does nothing.
  ASSERT_TRUE(book.TakeDecision(
      {QStringLiteral("st"), kOffline},
      Decision(Kind::kShelved, "Jānis", kNow, kNow + 30), kNow + 61, changes));
  EXPECT_EQ(a.status, kActive);

  // The decision has no end, so it takes a kInService decision to bring the alarm back.
  ASSERT_TRUE(book.TakeDecision({QStringLiteral("st"), kOffline},
                                Decision(Kind::kOutOfService, "Jānis", kNow),
                                kNow + 62, changes));
  EXPECT_EQ(a.status.suppression, Suppression::kOutOfService);
  ASSERT_TRUE(book.TakeDecision({QStringLiteral("st"), kOffline},
                                Decision(Kind::kInService, "Jānis", kNow + 70),
                                kNow + 70, changes));
  EXPECT_EQ(a.status, kActive);

  // Not a decision: refused, the state kept.
  EXPECT_FALSE(book.TakeDecision({QStringLiteral("st"), kOffline},
                                 R"({"state":"bogus"})", kNow + 71, changes));
  EXPECT_EQ(a.status, kActive);
}

// Silence is measured from the last Observe: with 30 seconds allowed, nothing happens at kNow + 29
// and the alarm is raised at kNow + 30, which is also its since.
TEST(AlarmBookLive, AnOnlineStationThatFallsSilentRaisesNoReport) {
  plant::AlarmRules rules;
  rules.silentSeconds = 30;
  AlarmBook book(rules);
  book.Observe(StationOf("st", plant::Presence::kOnline), kNow, true);
  EXPECT_TRUE(book.Tick(kNow + 29).empty());
  const auto changes = book.Tick(kNow + 30);
  ASSERT_EQ(changes.size(), 1u);
  const plant::Alarm& a = Of(book, "st", kSilent);
  EXPECT_EQ(a.status, kActive);
  EXPECT_EQ(a.since, kNow + 30);
  // Hearing from the station again ends the silence, but the alarm was not acknowledged and so
  // waits as returned.
  book.Observe(StationOf("st", plant::Presence::kOnline), kNow + 31, false);
  EXPECT_EQ(a.status, kReturned);
  // An offline station is the offline alarm's, not a silent one.
  book.Observe(StationOf("st", plant::Presence::kOffline), kNow + 32, false);
  EXPECT_TRUE(book.Tick(kNow + 1000).empty());
}

TEST(AlarmBookLive, InputsAlarmOnlyByTheirRuleAndOnlyWhileLive) {
  plant::AlarmRules rules;
  rules.abnormal.insert(QStringLiteral("*/1"), 1);
  // The value 0 makes "off" the abnormal state for this input. The rule for "other/2" would ask
  // for the opposite and must not reach station "st".
  rules.abnormal.insert(QStringLiteral("st/2"), 0);
  rules.abnormal.insert(QStringLiteral("other/2"), 1);
  rules.inputPriority.insert(QStringLiteral("st/2"),
                             plant::AlarmPriority::kHigh);
  AlarmBook book(rules);
  // Input 1 on (abnormal), input 2 off (abnormal here), input 3 never.
  book.Observe(
      StationOf("st", plant::Presence::kOnline, plant::Line::kOk, 0b101), kNow,
      true);
  EXPECT_EQ(Of(book, "st", {ConditionKind::kInput, 1}).status, kActive);
  const plant::Alarm& two = Of(book, "st", {ConditionKind::kInput, 2});
  EXPECT_EQ(two.status, kActive);
  EXPECT_EQ(two.priority, plant::AlarmPriority::kHigh);
  // Find gives nothing, which is more than a normal status: no alarm is made for an input without
  // a rule.
  EXPECT_FALSE(book.Find(QStringLiteral("st"), {ConditionKind::kInput, 3}));
  // A lost line shows no states: the input alarms keep what they knew.
  book.Observe(StationOf("st", plant::Presence::kOnline, plant::Line::kLost),
               kNow + 1, false);
  EXPECT_EQ(Of(book, "st", {ConditionKind::kInput, 1}).status, kActive);
  // The mask 0b010 turns both inputs to their normal state at once, input 1 to off and input 2 to
  // on. Neither alarm was acknowledged, so both wait as returned.
  book.Observe(
      StationOf("st", plant::Presence::kOnline, plant::Line::kOk, 0b010),
      kNow + 2, false);
  EXPECT_EQ(Of(book, "st", {ConditionKind::kInput, 1}).status, kReturned);
  EXPECT_EQ(two.status, kReturned);
}

// --- Topics and payloads --------------------------------------------------

TEST(AlarmTopics, NameTheStationAndTheConditionAndNothingElse) {
  const QString prefix = QStringLiteral("plant");
  const auto t = plant::ParseAlarmTopic(prefix, "plant/st-1/alarm/input-16");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->station, QStringLiteral("st-1"));
  EXPECT_EQ(t->condition, (Condition{ConditionKind::kInput, 16}));
  // There and back again: the word in the topic gives a condition and the condition gives the same
  // word. A condition added on one side only would break this.
  for (const char* word : {"offline", "lost", "silent", "input-1"}) {
    const auto c = plant::ConditionOfWord(word);
    ASSERT_TRUE(c) << word;
    EXPECT_EQ(plant::ConditionWord(*c), QString::fromUtf8(word));
  }
  // The empty station in "plant//alarm/offline" is refused here, although ReadStationTopic itself
  // reads such a topic. The number is as strict as for inputs: 1 to 16 without a leading zero.
  for (const char* bad : {"plant/st/alarm/input-0", "plant/st/alarm/input-17",
                          "plant/st/alarm/input-01", "plant/st/alarm/bogus",
                          "plant//alarm/offline", "plant/st/alarm/offline/x",
                          "other/st/alarm/offline"}) {
    EXPECT_FALSE(plant::ParseAlarmTopic(prefix, bad)) << bad;
  }
  // IsAlarmTopic looks at the layout and not at the condition, so a topic with an unknown word
  // still belongs to the alarms although ParseAlarmTopic refuses it.
  EXPECT_TRUE(plant::IsAlarmTopic(prefix, "plant/st/alarm/bogus"));
  EXPECT_FALSE(plant::IsAlarmTopic(prefix, "plant/st/status"));
}

TEST(AlarmPayloads, ReadBackAndRefuseWhatIsNotADecision) {
  mqtt::AlarmDecision d;
  d.kind = Kind::kShelved;
  // Quotes, a line break, letters beyond ASCII and markup have to survive the JSON escaping
  // unchanged. The time adds milliseconds and an offset from UTC, both of which a plainer format
  // would lose.
  d.who = QStringLiteral("Pēteris \"P\" <b>");
  d.note = QStringLiteral("pump\nmaintenance");
  d.time = QDateTime::fromString(
      QStringLiteral("2026-12-31T14:05:09.123+02:00"), Qt::ISODateWithMs);
  d.until = d.time.addSecs(3600);
  const QByteArray payload = mqtt::AlarmDecisionPayload(d);
  EXPECT_TRUE(payload.contains(R"("state":"shelved")")) << payload.data();
  const auto back = mqtt::ParseAlarmDecision(payload);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->who, d.who);
  EXPECT_EQ(back->note, d.note);
  EXPECT_EQ(back->time, d.time);
  EXPECT_EQ(back->until, d.until);
  // In turn: nothing at all, a bare word, no time, a name that is a number, a shelving without an
  // end, and an unknown state.
  for (
      const char* bad :
      {"", "acknowledged", R"({"state":"acknowledged","who":"a"})",
       R"({"state":"acknowledged","who":1,"time":"2026-12-31T14:05:09+02:00"})",
       R"({"state":"shelved","who":"a","time":"2026-12-31T14:05:09+02:00"})",
       R"({"state":"nope","who":"a","time":"2026-12-31T14:05:09+02:00"})"}) {
    EXPECT_FALSE(mqtt::ParseAlarmDecision(bad)) << bad;
  }
  // The counterpart to the list above: the same shape with its fields right is taken, so the
  // refusals come from the field at fault. A note is not required.
  EXPECT_TRUE(mqtt::ParseAlarmDecision(
      R"({"state":"acknowledged","who":"a","time":"2026-12-31T14:05:09+02:00"})"));
}

}  // namespace
