/*
 * These tests feed PlantModel one message at a time through Take, as a topic, a payload and the
 * moment of arrival, and then read back the outcome, the counters of dropped messages and the
 * stations. A message first has to pass the checks on topic, station id, size and payload; then it
 * finds or makes a row, and the change is noted in the station's history. A first value is kept
 * apart from a change, since only changes raise alarms. The later tests set small Limits to show
 * which rows, events or messages give way when the room runs out. The order of the Take calls
 * matters, as each builds on the state left by the one before.
 */
#include "plant/plant_model.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <ostream>
#include <string>

#include "tests/support/case_name.h"

namespace {

using plant::Fault;
using plant::Line;
using plant::PlantModel;
using plant::Presence;

// Arrival times are given as kNow plus a few seconds, so a test can tell from a stored time which
// message set it.
constexpr std::int64_t kNow = 1'700'000'000;

// The kind may hold more than one level: Topic("st", "input/3") gives "plant/st/input/3".
QByteArray Topic(const char* station, const char* kind) {
  return QByteArray("plant/") + station + '/' + kind;
}

// --- Topics -----------------------------------------------------------------

struct TopicCase {
  const char* topic;
  // The fault under which the model must count the message; the two kinds used in this table are a
  // bad layout and a bad station id.
  std::optional<Fault> fault;  // none: taken
};

void PrintTo(const TopicCase& c, std::ostream* os) { *os << c.topic; }

class TopicTest : public testing::TestWithParam<TopicCase> {};

TEST_P(TopicTest, TakesOnlyTheTopicsAStationPublishes) {
  PlantModel model("plant");
  const TopicCase& c = GetParam();
  // A payload every kind takes, so only the topic decides.
  const QByteArray payload = QByteArray(c.topic).endsWith("/status") ? "online"
                             : QByteArray(c.topic).endsWith("/line")
                                 ? "ok"
                                 : R"({"state":1,"name":"N","text":"t"})";
  const PlantModel::Result r = model.Take(c.topic, payload, kNow);
  if (c.fault) {
    EXPECT_EQ(r.outcome, PlantModel::Outcome::kDropped);
    // The count is read for the expected fault, so a message dropped for another reason fails
    // here. The refused message must not leave an empty row behind either.
    EXPECT_EQ(model.Dropped(*c.fault), 1u);
    EXPECT_TRUE(model.Stations().empty());
  } else {
    EXPECT_NE(r.outcome, PlantModel::Outcome::kDropped);
    // Without an argument, Dropped gives the total over the faults.
    EXPECT_EQ(model.Dropped(), 0u);
    ASSERT_EQ(model.Stations().size(), 1u);
    EXPECT_EQ(model.Stations()[0].id, QStringLiteral("st-1"));
  }
}

// The station ids near the end are not all broken UTF-8. A stray 0xFF byte, an overlong form and a
// lone surrogate are malformed, while the control character and the direction override are well
// formed and still refused, as they would not show in a name. One literal is split before its "1"
// because a hex escape takes in each hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Topics, TopicTest,
    testing::Values(TopicCase{"plant/st-1/status", std::nullopt},
                    TopicCase{"plant/st-1/line", std::nullopt},
                    TopicCase{"plant/st-1/input/1", std::nullopt},
                    TopicCase{"plant/st-1/input/16", std::nullopt},
                    TopicCase{"plant/st-1/event", std::nullopt},
                    TopicCase{"plant/st-1/dump", std::nullopt},
                    TopicCase{"plant/st-1/input/0", Fault::kTopic},
                    TopicCase{"plant/st-1/input/17", Fault::kTopic},
                    TopicCase{"plant/st-1/input/01", Fault::kTopic},
                    TopicCase{"plant/st-1/input/+1", Fault::kTopic},
                    TopicCase{"plant/st-1/input/", Fault::kTopic},
                    TopicCase{"plant/st-1/input/1/x", Fault::kTopic},
                    TopicCase{"plant/st-1/status/x", Fault::kTopic},
                    TopicCase{"plant/st-1/reboot", Fault::kTopic},
                    TopicCase{"plant/st-1", Fault::kTopic},
                    TopicCase{"plant//status", Fault::kTopic},
                    TopicCase{"plantx/st-1/status", Fault::kTopic},
                    TopicCase{"other/st-1/status", Fault::kTopic},
                    TopicCase{"plant/st\x01x/status", Fault::kStationId},
                    TopicCase{"plant/st\xff/status", Fault::kStationId},
                    TopicCase{"plant/st\xc0\xaf"
                              "x/status",
                              Fault::kStationId},
                    TopicCase{"plant/st\xed\xa0\x80/status", Fault::kStationId},
                    TopicCase{"plant/st\xe2\x80\xae"
                              "1/status",
                              Fault::kStationId}),
    [](const testing::TestParamInfo<TopicCase>& info) {
      // GoogleTest allows only letters, digits and underscores in a test's name, and a topic has
      // slashes, so it goes through CaseName first.
      return CaseName(info.param.topic);
    });

// --- Payloads ---------------------------------------------------------------

struct PayloadCase {
  const char* kind;
  const char* payload;
  bool taken;
};

void PrintTo(const PayloadCase& c, std::ostream* os) {
  *os << c.kind << ": " << c.payload;
}

class PayloadTest : public testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadTest, ABadPayloadIsDroppedAndCountedAndChangesNothing) {
  PlantModel model("plant");
  const PayloadCase& c = GetParam();
  // A station already known, so that a dropped message could only spoil it.
  model.Take(Topic("st", "status"), "online", kNow);
  model.Take(Topic("st", "line"), "ok", kNow);
  model.Take(Topic("st", "input/3"), R"({"state":0,"name":"Pump"})", kNow);
  // This has to be a copy: a reference into the model would show the state after the message and
  // compare it with itself.
  const plant::Station before = model.Stations()[0];

  // The later time makes a slip visible: a dropped message that still touched the station would
  // move lastChange from kNow to kNow + 5.
  const PlantModel::Result r =
      model.Take(Topic("st", c.kind), c.payload, kNow + 5);
  EXPECT_EQ(r.outcome == PlantModel::Outcome::kDropped, !c.taken);
  EXPECT_EQ(model.Dropped(Fault::kPayload), c.taken ? 0u : 1u);
  if (!c.taken) {
    const plant::Station& after = model.Stations()[0];
    EXPECT_EQ(after.presence, before.presence);
    EXPECT_EQ(after.line, before.line);
    // Input 3 was set to 0, while many of the bad payloads carry a 1. Half a payload applied
    // before its fault is found would show here.
    EXPECT_EQ(after.inputs[2].state, 0);
    EXPECT_EQ(after.inputs[2].name, QStringLiteral("Pump"));
    EXPECT_EQ(after.lastChange, before.lastChange);
    EXPECT_EQ(after.events.size(), before.events.size());
  }
}

// An input's state has to be the number 0 or 1: text, true, null, 2 and 0.5 are refused. The other
// fields may be missing and since may be null, but a name of the wrong type spoils the whole
// message. A since that is no date, "x", does not.
INSTANTIATE_TEST_SUITE_P(
    Payloads, PayloadTest,
    testing::Values(
        PayloadCase{"status", "online", true},
        PayloadCase{"status", "offline", true},
        PayloadCase{"status", "", true},  // a retained status cleared
        PayloadCase{"status", "ONLINE", false},
        PayloadCase{"status", "\"online\"", false},
        PayloadCase{"status", "online; rm -rf /", false},
        PayloadCase{"line", "lost", true},
        PayloadCase{"line", "lost: port gone", true},
        PayloadCase{"line", R"({"state":"lost","reason":"gone"})", true},
        PayloadCase{"line", R"({"state":3})", false},
        PayloadCase{"line", R"({"state":"ok","reason":7})", false},
        PayloadCase{"line", "broken", false}, PayloadCase{"line", "{", false},
        PayloadCase{"input/3", R"({"state":1,"name":"Pump","since":"x"})",
                    true},
        PayloadCase{"input/3", R"({"state":1})", true},
        PayloadCase{"input/3", R"({"state":1,"since":null})", true},
        PayloadCase{"input/3", "", true},  // a retained state cleared
        PayloadCase{"input/3", "1", false},
        PayloadCase{"input/3", "not json", false},
        PayloadCase{"input/3", R"([{"state":1}])", false},
        PayloadCase{"input/3", R"({"state":"1"})", false},
        PayloadCase{"input/3", R"({"state":2})", false},
        PayloadCase{"input/3", R"({"state":0.5})", false},
        PayloadCase{"input/3", R"({"state":true})", false},
        PayloadCase{"input/3", R"({"state":null})", false},
        PayloadCase{"input/3", R"({"name":"Pump"})", false},
        PayloadCase{"input/3", R"({"state":1,"name":5})", false},
        PayloadCase{"input/3", R"({"state":1,"name":{"x":1}})", false},
        PayloadCase{"input/3", R"({"state":1,"since":[]})", false},
        PayloadCase{"input/3", "{\"state\":1,\"name\":\"\xff\xfe\"}", false},
        PayloadCase{"event", R"({"text":"Pump  Connect."})", true},
        PayloadCase{"event", R"({"text":42})", false},
        PayloadCase{"event", "Pump  Connect.", false},
        PayloadCase{"dump", R"({"cells":[]})", true},
        PayloadCase{"dump", "garbage", false}),
    [](const testing::TestParamInfo<PayloadCase>& info) {
      // Many rows share a kind and test names must differ, so the index goes in front.
      return std::to_string(info.index) + "_" + CaseName(info.param.kind);
    });

// --- What a station shows ---------------------------------------------------

TEST(PlantModelTest, AStationShowsItsStatusLineInputsAndLastChange) {
  PlantModel model("plant");
  model.Take(Topic("st", "status"), "online", kNow);
  model.Take(Topic("st", "line"), R"({"state":"lost","reason":"unplugged"})",
             kNow + 1);
  model.Take(Topic("st", "input/1"),
             R"({"state":1,"name":"NDP2","since":"2023-11-14T22:13:20+00:00"})",
             kNow + 2);
  model.Take(Topic("st", "input/16"), R"({"state":0,"name":"3P2"})", kNow + 3);
  const plant::Station& s = model.Stations().at(0);
  EXPECT_EQ(s.presence, Presence::kOnline);
  EXPECT_EQ(s.line, Line::kLost);
  EXPECT_EQ(s.lineReason, QStringLiteral("unplugged"));
  EXPECT_EQ(s.inputs[0].state, 1);
  EXPECT_EQ(s.inputs[0].name, QStringLiteral("NDP2"));
  EXPECT_EQ(s.inputs[15].state, 0);
  EXPECT_EQ(s.inputs[15].name, QStringLiteral("3P2"));
  // -1 stands for a state not known, apart from 0 for off. The fourteen inputs not heard from must
  // keep it.
  for (int i = 1; i < 15; ++i) EXPECT_EQ(s.inputs[i].state, -1) << i;
  // Input 16 came last and without a since, so its arrival is taken as the moment of the change.
  EXPECT_EQ(s.lastChange, kNow + 3);
  // Being online is not enough: with the line lost the station is not live, and it becomes so with
  // the "ok" below.
  EXPECT_FALSE(s.Live());

  model.Take(Topic("st", "line"), "ok", kNow + 4);
  EXPECT_TRUE(model.Stations()[0].Live());
  // The reason belongs to the lost line and must go with it, or a working line would still read
  // "unplugged".
  EXPECT_TRUE(model.Stations()[0].lineReason.isEmpty());
}

TEST(PlantModelTest, TheLastChangeIsTheStationsOwnMomentUnlessItLiesAhead) {
  PlantModel model("plant");
  const QDateTime at = QDateTime::fromSecsSinceEpoch(1'700'000'000);
  // The text carries an offset of one hour, so the reader has to convert the moment and not just
  // take over the digits.
  const QByteArray since =
      at.toOffsetFromUtc(3600).toString(Qt::ISODate).toUtf8();
  model.Take(Topic("st", "input/2"),
             R"({"state":1,"since":")" + since + R"("})", kNow + 10'000);
  const QDateTime local = at.toLocalTime();
  // The model counts seconds of the local wall clock as if it were UTC. 2440588 is the Julian day
  // of 1970-01-01, so the days since then times 86400 plus the seconds of the day give that count.
  // Two hours east of UTC, 1'700'000'000 becomes 1'700'007'200.
  const std::int64_t civil = (local.date().toJulianDay() - 2440588) * 86400 +
                             local.time().msecsSinceStartOfDay() / 1000;
  EXPECT_EQ(model.Stations()[0].lastChange, civil);

  // A station whose clock runs ahead does not put the change in the future.
  model.Take(Topic("st", "input/2"),
             R"({"state":0,"since":"2999-01-01T00:00:00+00:00"})",
             kNow + 10'001);
  // The year 2999 lies after the arrival, so the arrival at kNow + 10'001 is used instead.
  EXPECT_EQ(model.Stations()[0].lastChange, kNow + 10'001);
}

// The first value of each kind replaces "unknown", which says how things are and not that they
// just happened. Without this rule each new subscription would raise alarms for stations that had
// been offline for days.
TEST(PlantModelTest, AlarmsComeFromChangesNotFromTheFirstRetainedStates) {
  PlantModel model("plant");
  // What the broker hands a new subscriber: the retained states.
  PlantModel::Result r = model.Take(Topic("st", "status"), "offline", kNow);
  EXPECT_FALSE(r.wentOffline);
  r = model.Take(Topic("st", "line"), "lost", kNow);
  EXPECT_FALSE(r.lostLine);
  r = model.Take(Topic("st", "input/5"), R"({"state":1})", kNow);
  EXPECT_EQ(r.inputsChanged, 0);

  r = model.Take(Topic("st", "status"), "online", kNow + 1);
  EXPECT_FALSE(r.wentOffline);
  r = model.Take(Topic("st", "line"), "ok", kNow + 1);
  EXPECT_FALSE(r.lostLine);
  r = model.Take(Topic("st", "input/5"), R"({"state":0})", kNow + 2);
  // A bit mask with input 1 at bit 0, so input 5 is 1 << 4.
  EXPECT_EQ(r.inputsChanged, 1 << 4);
  r = model.Take(Topic("st", "input/5"), R"({"state":0})", kNow + 3);
  // The same state sent again is no change, and its bit has to be clear in this result.
  EXPECT_EQ(r.outcome, PlantModel::Outcome::kUnchanged);
  EXPECT_EQ(r.inputsChanged, 0);
  r = model.Take(Topic("st", "line"), "lost: unplugged", kNow + 4);
  EXPECT_TRUE(r.lostLine);
  EXPECT_EQ(model.Stations()[0].lineReason, QStringLiteral("unplugged"));
  // Now the station was known to be online, so the same payload that was silent at the start is an
  // event.
  r = model.Take(Topic("st", "status"), "offline", kNow + 5);
  EXPECT_TRUE(r.wentOffline);
}

TEST(PlantModelTest, RanksPutOfflineAndLostFirst) {
  PlantModel model("plant");
  const auto add = [&](const char* id, const char* status, const char* line) {
    model.Take(Topic(id, "status"), status, kNow);
    model.Take(Topic(id, "line"), line, kNow);
    // The row is looked up after the messages were taken, because the station may not have had one
    // before. Find gives a place in Stations, not a pointer.
    return model.Stations()[*model.Find(QString::fromUtf8(id))].Rank();
  };
  const int ok = add("a", "online", "ok");
  const int idle = add("b", "online", "idle");
  const int lost = add("c", "online", "lost");
  const int offline = add("d", "offline", "ok");
  const int offlineLost = add("e", "offline", "lost");
  // A lower rank comes first. Being offline outweighs the line, so an offline station ranks the
  // same whether its line was last ok or lost.
  EXPECT_LT(offline, lost);
  EXPECT_EQ(offline, offlineLost);
  EXPECT_LT(lost, idle);
  EXPECT_LT(idle, ok);
}

TEST(PlantModelTest, HistoryKeepsEachChangeOfWhatTheStationShows) {
  plant::Limits limits;
  // Four of the five messages below change something, one more than there is room for, so the
  // entry from kNow has to go.
  limits.historyPerStation = 3;
  PlantModel model("plant", limits);
  model.Take(Topic("st", "status"), "online", kNow);
  model.Take(Topic("st", "line"), "ok", kNow + 1);
  model.Take(Topic("st", "input/1"), R"({"state":1})", kNow + 2);
  model.Take(Topic("st", "input/1"), R"({"state":1})", kNow + 3);  // no change
  model.Take(Topic("st", "input/2"), R"({"state":0})", kNow + 4);
  const auto& h = model.Stations()[0].history;
  ASSERT_EQ(h.size(), 3u);  // the oldest went
  // ... and is still counted, so a reader knows what it missed.
  EXPECT_EQ(model.Stations()[0].historyKept, 4u);
  EXPECT_EQ(h[0].at, kNow + 1);
  EXPECT_TRUE(h[0].live);
  EXPECT_EQ(h[1].at, kNow + 2);
  EXPECT_EQ(h[1].on, 1);
  EXPECT_EQ(h[1].known, 1);
  EXPECT_EQ(h[2].at, kNow + 4);
  EXPECT_EQ(h[2].on, 1);
  // Both fields are masks with input 1 at bit 0. Known 3 with on 1 means inputs 1 and 2 are known
  // and only input 1 is on, so an input that is off can be told from one not heard from.
  EXPECT_EQ(h[2].known, 3);
}

// --- Untrusted input --------------------------------------------------------

TEST(PlantModelTest, AMessageOfOneMegabyteIsDroppedWithoutBeingRead) {
  PlantModel model("plant");
  // Well-formed JSON with a valid state, so the size is the one reason to drop it. The count under
  // kTooLarge shows that the payload was not judged as bad JSON.
  QByteArray huge = R"({"state":1,"name":")";
  huge += QByteArray(1 << 20, 'x');
  huge += "\"}";
  const PlantModel::Result r = model.Take(Topic("st", "input/1"), huge, kNow);
  EXPECT_EQ(r.outcome, PlantModel::Outcome::kDropped);
  EXPECT_EQ(model.Dropped(Fault::kTooLarge), 1u);
  EXPECT_TRUE(model.Stations().empty());
}

TEST(PlantModelTest, TextsFromTheBrokerAreClippedAndHoldNoControlCharacters) {
  PlantModel model("plant");
  // Long, yet within the size a message may have.
  const QByteArray longName(60'000, 'n');
  model.Take(Topic("st", "input/1"),
             R"({"state":1,"name":")" + longName + R"("})", kNow);
  // In the raw string these are JSON escapes. The parser turns them into a real line break, a zero
  // character and a direction override, and the model then has to write them as visible text.
  model.Take(Topic("st", "input/2"),
             R"({"state":1,"name":"a\nb\u0000c\u202e<b>d</b>"})", kNow);
  model.Take(Topic("st", "event"), R"({"text":"x\ry\n z\u0007"})", kNow);
  const plant::Station& s = model.Stations()[0];
  // The ellipsis counts within the limit, so a clipped name is exactly nameChars long and not one
  // longer.
  EXPECT_EQ(s.inputs[0].name.size(), model.limits().nameChars);
  EXPECT_TRUE(s.inputs[0].name.endsWith(QChar(0x2026)));
  // Kept as text: markup stays visible characters, line breaks do not
  // break the row, control characters and a reversal show as escapes.
  EXPECT_EQ(s.inputs[1].name, QStringLiteral(R"(a\x0Ab\x00c\u202E<b>d</b>)"));
  // A text of several log lines is a line each.
  ASSERT_EQ(s.events.size(), 2u);
  EXPECT_EQ(s.events[0].text, QStringLiteral(R"(x\x0Dy)"));
  EXPECT_EQ(s.events[1].text, QStringLiteral(R"( z\x07)"));
}

// These ids send their status, so none of them may be pushed out for another. The first 1000 take
// the rows and the other 99,000 are refused.
TEST(PlantModelTest, ManyStationIdsStayWithinTheBoundAndAreCountedOnce) {
  plant::Limits limits;
  limits.stations = 1000;
  PlantModel model("plant", limits);
  for (int i = 0; i < 100'000; ++i) {
    const QByteArray id = "spam-" + QByteArray::number(i);
    model.Take("plant/" + id + "/status", "online", kNow);
  }
  EXPECT_EQ(model.Stations().size(), 1000u);
  EXPECT_EQ(model.Dropped(Fault::kTooManyStations), 99'000u);
  ASSERT_TRUE(model.FirstDropped());
  EXPECT_EQ(model.FirstDropped()->first, Fault::kTooManyStations);
  // Ids count from 0, so spam-999 took the last row and spam-1000 was the first refused.
  EXPECT_EQ(model.FirstDropped()->second,
            QStringLiteral("plant/spam-1000/status"));
  // A station already known still gets its messages.
  model.Take("plant/spam-7/status", "offline", kNow + 1);
  // Rows are in order of arrival, so spam-7 is at index 7. A full model must go on updating the
  // stations it has.
  EXPECT_EQ(model.Stations()[7].presence, Presence::kOffline);
}

// The second message is counted but does not replace the first. The escape byte in the topic is
// kept as the text \x1B, so showing it cannot steer a terminal.
TEST(PlantModelTest, BadMessagesKeepTheFirstOneAsPrintableText) {
  PlantModel model("plant");
  model.Take("plant/st/\x1b[2Jhack", "x", kNow);
  model.Take("plant/st/input/99", "x", kNow);
  EXPECT_EQ(model.Dropped(), 2u);
  ASSERT_TRUE(model.FirstDropped());
  EXPECT_EQ(model.FirstDropped()->first, Fault::kTopic);
  EXPECT_EQ(model.FirstDropped()->second,
            QStringLiteral(R"(plant/st/\x1B[2Jhack)"));
}

TEST(PlantModelTest, EventsPerStationAreBounded) {
  plant::Limits limits;
  limits.eventsPerStation = 5;
  PlantModel model("plant", limits);
  for (int i = 0; i < 12; ++i) {
    model.Take(Topic("st", "event"),
               R"({"text":"e)" + QByteArray::number(i) + R"("})", kNow + i);
  }
  const auto& events = model.Stations()[0].events;
  ASSERT_EQ(events.size(), 5u);
  // Twelve events, e0 to e11, with room for five: the oldest seven go, which leaves e7 to e11 in
  // order.
  EXPECT_EQ(events.front().text, QStringLiteral("e7"));
  EXPECT_EQ(events.back().text, QStringLiteral("e11"));
}

// --- Deletes ----------------------------------------------------------------

TEST(PlantModelTest, AnEmptyRetainedMessageIsADeleteNeverABadMessage) {
  PlantModel model("plant");
  // Of a station never seen: nothing to delete, no row made.
  for (const char* kind :
       {"status", "line", "input/1", "input/16", "event", "dump"}) {
    EXPECT_EQ(model.Take(Topic("gone", kind), "", kNow).outcome,
              PlantModel::Outcome::kUnchanged)
        << kind;
  }
  EXPECT_TRUE(model.Stations().empty());
  // Of a known station: what it held there is cleared.
  model.Take(Topic("st", "status"), "online", kNow);
  model.Take(Topic("st", "line"), "lost: cable", kNow);
  model.Take(Topic("st", "input/2"), R"({"state":1,"name":"Pump"})", kNow);
  model.Take(Topic("st", "dump"), R"({"cells":[]})", kNow);
  // The outcome is only asked not to be kDropped, because no event was sent before and there is
  // nothing of that kind to clear.
  for (const char* kind : {"status", "line", "input/2", "event", "dump"}) {
    EXPECT_NE(model.Take(Topic("st", kind), "", kNow + 1).outcome,
              PlantModel::Outcome::kDropped)
        << kind;
  }
  EXPECT_EQ(model.Dropped(), 0u);
  const plant::Station& s = model.Stations()[0];
  EXPECT_EQ(s.presence, Presence::kUnknown);
  EXPECT_EQ(s.line, Line::kUnknown);
  // Back to unknown, not to 0: a cleared input must not look switched off.
  EXPECT_EQ(s.inputs[1].state, -1);
}

// --- Room for the real stations ----------------------------------------------

TEST(PlantModelTest, FiveThousandJunkIdsLeaveRoomForTheRealStations) {
  PlantModel model("plant");  // room for 4,096
  // Ids that only ever send some other message, never their status.
  for (int i = 0; i < 5000; ++i) {
    model.Take("plant/junk-" + QByteArray::number(i) + "/input/1",
               R"({"state":1,"name":"x"})", kNow);
  }
  EXPECT_EQ(model.Stations().size(), model.limits().stations);
  // Real stations: their inputs may come before their status, as a broker
  // sends what it keeps in its own order.
  for (int i = 0; i < 10; ++i) {
    const QByteArray id = "real-" + QByteArray::number(i);
    // This first message already has to find a row among the junk, and keep it until the status
    // comes. The name "Pump" checked at the end shows that nothing of it was lost in between.
    model.Take("plant/" + id + "/input/1", R"({"state":0,"name":"Pump"})",
               kNow + 1);
    const PlantModel::Result r =
        model.Take("plant/" + id + "/status", "online", kNow + 1);
    EXPECT_EQ(r.outcome, PlantModel::Outcome::kChanged) << id.constData();
    model.Take("plant/" + id + "/line", "ok", kNow + 1);
  }
  // More junk afterwards pushes out junk, never a station that said its
  // status.
  for (int i = 5000; i < 10'000; ++i) {
    model.Take("plant/junk-" + QByteArray::number(i) + "/input/1",
               R"({"state":1,"name":"x"})", kNow + 2);
  }
  EXPECT_EQ(model.Stations().size(), model.limits().stations);
  for (int i = 0; i < 10; ++i) {
    // Rows may have passed to other ids, so the station is looked up by name again.
    const std::optional<int> row = model.Find(QStringLiteral("real-%1").arg(i));
    ASSERT_TRUE(row) << i;
    const plant::Station& s = model.Stations()[*row];
    EXPECT_TRUE(s.Live());
    EXPECT_EQ(s.inputs[0].name, QStringLiteral("Pump"));
  }
}

TEST(PlantModelTest, APushedOutStationLeavesItsRowToTheNewOne) {
  plant::Limits limits;
  // Two rows: "junk" takes row 0 and has no status, "real" takes row 1 and has one.
  limits.stations = 2;
  PlantModel model("plant", limits);
  model.Take(Topic("junk", "input/1"), R"({"state":1,"name":"x"})", kNow);
  model.Take(Topic("real", "status"), "online", kNow);
  const PlantModel::Result r =
      model.Take(Topic("new", "status"), "offline", kNow + 1);
  // Replaced and added exclude each other: the number of rows stays the same, and a view has to
  // redraw row 0 rather than insert one.
  EXPECT_TRUE(r.replaced);
  EXPECT_FALSE(r.added);
  EXPECT_EQ(r.station, 0);
  EXPECT_FALSE(model.Find(QStringLiteral("junk")));
  EXPECT_EQ(model.Find(QStringLiteral("new")), 0);
  // The new station must start clean; the state 1 that "junk" left in input 1 would otherwise be
  // shown as its own.
  EXPECT_EQ(model.Stations()[0].inputs[0].state, -1);
  // Every station said its status: a further one is refused and counted.
  EXPECT_EQ(model.Take(Topic("more", "status"), "online", kNow).outcome,
            PlantModel::Outcome::kDropped);
  EXPECT_EQ(model.Dropped(Fault::kTooManyStations), 1u);
}

// --- Bytes -------------------------------------------------------------------

TEST(PlantModelTest, TheStationsHoldNoMoreBytesThanTheBound) {
  plant::Limits limits;
  limits.bytes = 4 * 1024 * 1024;
  PlantModel model("plant", limits);
  // Events of a kilobyte each, from many stations: they would hold ten
  // times the bound unbounded.
  const QByteArray text(1000, 'e');
  for (int st = 0; st < 200; ++st) {
    const QByteArray id = "st-" + QByteArray::number(st);
    model.Take("plant/" + id + "/status", "online", kNow);
    for (int e = 0; e < 100; ++e) {
      model.Take("plant/" + id + "/event", R"({"text":")" + text + R"("})",
                 kNow + e);
    }
    // Checked after each station and not just at the end, so the bound has to hold while the model
    // fills up.
    ASSERT_LE(model.Bytes(), limits.bytes) << id.constData();
  }
  EXPECT_EQ(model.Stations().size(), 200u);
  // Events that give way to newer ones are not dropped messages: each one was taken when it came.
  EXPECT_EQ(model.Dropped(), 0u);
  // The latest events stay; older ones made the room.
  const plant::Station& last = model.Stations().back();
  ASSERT_FALSE(last.events.empty());
  // As with historyKept, the count goes on after events are removed, so a reader can tell how many
  // are gone.
  EXPECT_EQ(last.eventsKept, 100u);
  EXPECT_EQ(last.events.back().at, kNow + 99);
}

// Names cannot give way to newer ones as events do, so here the model has to refuse messages.
// Sixteen names of 256 characters come to 8,192 bytes as UTF-16, so unless they are clipped, eight
// stations fill 64 KiB with names alone.
TEST(PlantModelTest, WhenNamesAloneFillTheBoundNewStationsAreRefused) {
  plant::Limits limits;
  limits.bytes = 64 * 1024;
  PlantModel model("plant", limits);
  const QByteArray name(256, 'n');
  for (int st = 0; st < 100; ++st) {
    const QByteArray id = "st-" + QByteArray::number(st);
    model.Take("plant/" + id + "/status", "online", kNow);
    for (int i = 1; i <= 16; ++i) {
      model.Take("plant/" + id + "/input/" + QByteArray::number(i),
                 R"({"state":1,"name":")" + name + R"("})", kNow);
    }
  }
  EXPECT_LT(model.Stations().size(), 100u);
  EXPECT_GT(model.Dropped(Fault::kMemory), 0u);
  // Bounded to within one station's worth.
  EXPECT_LE(model.Bytes(), limits.bytes + 20 * 1024);
}

}  // namespace
