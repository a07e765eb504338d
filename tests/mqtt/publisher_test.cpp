/*
 * Runs a real publisher against a mosquitto broker of each test's own and checks, from separate
 * subscribers, which messages arrive on which topics. Statuses are awaited through a StatusLog,
 * messages through MosquittoSub. In each test the broker is declared before the publisher and the
 * status log after it, so that on leaving, the log's destructor stops the publisher before either
 * goes. The log is also made before Start, so that no status is missed.
 */
#include "mqtt/publisher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonArray>
#include <array>
#include <set>

#include "mqtt/payloads.h"
#include "tests/mqtt/publisher_fixture.h"
#include "tests/support/mosquitto_pub.h"

namespace {

using mqtt::BrokerStatus;

// The prefix and the default station of ConfigFor; a test that names another station spells its
// topics out.
const QByteArray kBase = "relay-monitor/st-1/";

TEST(PublisherTest, ASubscriberFindsTheRetainedStatesAfterTheyWerePublished) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  mqtt::Publisher publisher(ConfigFor(broker.port()), QuickOptions());
  StatusLog status(publisher);
  const QDateTime since = QDateTime::currentDateTime();
  // Told before Start, so the publisher has to keep the line, the inputs and the dump until it has
  // a connection.
  publisher.SetLine({mqtt::LineState::kLost, "Input/output error"});
  // Odd inputs are in state 1, even ones in state 0. The quotes in the names have to survive the
  // way into JSON and back.
  for (int n = 1; n <= 16; ++n)
    publisher.SetInput(
        {n, n % 2, "relay \"" + std::to_string(n) + "\"", since});
  mqtt::Dump dump{since, {{9, 4, 17, 8, 5, 0, {}}}};
  publisher.SetDump(dump);
  ASSERT_TRUE(publisher.Start().empty());
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnected));

  // Once the broker holds them (a first subscriber has them all), one that
  // comes later gets every state from the broker alone.
  {
    // The braces end this subscriber before the late one is made.
    MosquittoSub first(broker.port(), "relay-monitor/#");
    ASSERT_TRUE(first.WaitFor([&] {
      return first.On(kBase + "input/16").size() == 1 &&
             first.On(kBase + "dump").size() == 1 &&
             first.On(kBase + "line").size() == 1;
    }));
  }
  MosquittoSub late(broker.port(), "relay-monitor/#");
  ASSERT_TRUE(late.WaitFor([&] {
    return late.On(kBase + "input/16").size() == 1 &&
           late.On(kBase + "dump").size() == 1 &&
           late.On(kBase + "line").size() == 1 &&
           late.On(kBase + "status").size() == 1;
  })) << late.log();
  // A broker sets the retained flag on what it replays to a new subscription, so the flag shows
  // that these came from its store.
  for (const SubscribedMessage& m : late.messages()) EXPECT_TRUE(m.retained);
  EXPECT_EQ(late.On(kBase + "status")[0].payload, "online");
  EXPECT_EQ(late.On(kBase + "line")[0].payload, "lost: Input/output error");
  for (int n = 1; n <= 16; ++n) {
    const auto input = late.On(kBase + "input/" + QByteArray::number(n));
    ASSERT_EQ(input.size(), 1u) << n;
    const QJsonObject o = Json(input[0].payload);
    // The default of -1 keeps a missing "state" from passing as 0 for the even inputs.
    EXPECT_EQ(o[u"state"].toInt(-1), n % 2);
    EXPECT_EQ(o[u"name"].toString().toStdString(),
              "relay \"" + std::to_string(n) + "\"");
    EXPECT_EQ(o[u"since"].toString(), mqtt::IsoTime(since));
  }
  EXPECT_EQ(Json(late.On(kBase + "dump")[0].payload)[u"cells"].toArray().size(),
            1);

  // A change is published at once; an input told again unchanged is not.
  publisher.SetInput({3, 0, "relay \"3\"", since});
  // Told before the line's change, which is awaited below, so a needless repeat has had its chance
  // to arrive when input 5 is counted.
  publisher.SetInput({5, 1, "relay \"5\"", since});  // as it was
  publisher.SetLine({mqtt::LineState::kOk, ""});
  ASSERT_TRUE(late.WaitForCount(kBase + "line", 2));
  // Input 3 was published as 3 % 2 = 1, so state 0 is a change and makes a second message.
  ASSERT_TRUE(late.WaitForCount(kBase + "input/3", 2));
  EXPECT_EQ(Json(late.On(kBase + "input/3")[1].payload)[u"state"].toInt(-1), 0);
  EXPECT_FALSE(late.On(kBase + "input/3")[1].retained);  // live, not replayed
  EXPECT_EQ(late.On(kBase + "line")[1].payload, "ok");
  EXPECT_EQ(late.On(kBase + "input/5").size(), 1u);

  // A clean stop leaves "offline" behind.
  publisher.Stop();
  ASSERT_TRUE(late.WaitForCount(kBase + "status", 2));
  EXPECT_EQ(late.On(kBase + "status")[1].payload, "offline");
  // Read without waiting: the publisher has to have reported kOff by the time Stop returns.
  EXPECT_EQ(status.last().state, BrokerStatus::kOff);
}

TEST(PublisherTest, EventsArriveInOrderWithTheirFields) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  // Subscribes before the publisher starts, since the test counts events from the very first one.
  MosquittoSub sub(broker.port(), kBase + "event");
  mqtt::Publisher publisher(ConfigFor(broker.port()), QuickOptions());
  StatusLog status(publisher);
  ASSERT_TRUE(publisher.Start().empty());
  constexpr int kEvents = 500;
  // Nothing waits for the connection here, so events handed over before it is up must arrive too.
  // For i = 17 the event is input 2, state 1, "in 17".
  for (int i = 0; i < kEvents; ++i)
    publisher.Publish(
        ChangeEvent(i % 16 + 1, i % 2, "in " + std::to_string(i)));
  // An event of another kind closes the sequence; its text checks that letters beyond ASCII come
  // through.
  mqtt::LogEvent lost;
  lost.kind = mqtt::EventKind::kLineLost;
  lost.at = QDateTime::currentDateTime();
  lost.detail = "No such device";
  lost.text = "Līnija zaudēta";
  lost.language = i18n::lgLatvian;
  publisher.Publish(lost);

  ASSERT_TRUE(sub.WaitForCount(kBase + "event", kEvents + 1)) << sub.log();
  const auto events = sub.On(kBase + "event");
  // An event delivered twice would push the count past 501 or shift the sequence numbers below.
  ASSERT_EQ(events.size(), std::size_t(kEvents + 1));
  for (int i = 0; i < kEvents; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject o = Json(events[i].payload);
    EXPECT_FALSE(events[i].retained);
    // Numbering starts at 1 within a run: the event for i = 17 has seq 18, and its id is the run,
    // a colon and 18.
    EXPECT_EQ(o[u"seq"].toInteger(), i + 1);
    EXPECT_EQ(o[u"id"].toString(),
              publisher.run() + u':' + QString::number(i + 1));
    EXPECT_EQ(o[u"kind"].toString(), u"change");
    EXPECT_EQ(o[u"input"].toInt(), i % 16 + 1);
    EXPECT_EQ(o[u"state"].toInt(-1), i % 2);
    EXPECT_EQ(o[u"name"].toString().toStdString(), "in " + std::to_string(i));
    EXPECT_EQ(o[u"language"].toString(), u"en");
    // ChangeEvent starts its text with the name, so this ties both fields to the same event.
    EXPECT_TRUE(o[u"text"].toString().startsWith(o[u"name"].toString()));
  }
  const QJsonObject last = Json(events.back().payload);
  EXPECT_EQ(last[u"kind"].toString(), u"lineLost");
  // The event's detail travels as "reason" for a lost line.
  EXPECT_EQ(last[u"reason"].toString(), u"No such device");
  EXPECT_EQ(last[u"text"].toString(), u"Līnija zaudēta");
  EXPECT_EQ(last[u"language"].toString(), u"lv");
}

TEST(PublisherTest, HomeAssistantFindsEveryInputWhenAskedFor) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  MosquittoSub sub(broker.port(), "homeassistant/#");
  // The pass with discovery off comes first, on the same broker, so anything it wrongly left there
  // would show up in the check after the loop.
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    mqtt::Config config = ConfigFor(broker.port(), asked ? "ha-on" : "ha-off");
    config.homeAssistant = asked;
    mqtt::Publisher publisher(config, QuickOptions());
    StatusLog status(publisher);
    // Only input 7 is ever reported, yet discovery is expected for input 16 as well.
    publisher.SetInput({7, 1, "COS \"7\"", QDateTime::currentDateTime()});
    ASSERT_TRUE(publisher.Start().empty());
    ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnected));
    publisher.Stop();
  }
  // Stopped after its retained messages: the broker has them all.
  MosquittoSub late(broker.port(), "homeassistant/#");
  ASSERT_TRUE(
      late.WaitForCount("homeassistant/binary_sensor/ha-on_16/config", 1));
  // The broker replays whatever is retained under homeassistant/, so a topic of "ha-off" among
  // these would mean that discovery was sent unasked.
  for (const SubscribedMessage& m : late.messages())
    EXPECT_TRUE(m.topic.contains("/ha-on_")) << m.topic.toStdString();
  const auto seven = late.On("homeassistant/binary_sensor/ha-on_7/config");
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_TRUE(seven[0].retained);
  const QJsonObject o = Json(seven[0].payload);
  EXPECT_EQ(o[u"name"].toString(), u"COS \"7\"");
  // The sensor is pointed at the topics the station publishes anyway: the input's own for its
  // state, and the station's "online" or "offline" for its availability.
  EXPECT_EQ(o[u"state_topic"].toString(), u"relay-monitor/ha-on/input/7");
  EXPECT_EQ(o[u"availability"].toArray()[0].toObject()[u"topic"].toString(),
            u"relay-monitor/ha-on/status");
  // What the sensor reads: the input's retained state.
  MosquittoSub state(broker.port(), "relay-monitor/ha-on/input/7");
  ASSERT_TRUE(state.WaitForCount("relay-monitor/ha-on/input/7", 1));
  EXPECT_EQ(Json(state.messages()[0].payload)[u"state"].toInt(), 1);
}

// Discovery once per start, named as the relays before any report, each
// input's own device class; an input change sends none, a renamed relay its
// own, and Home Assistant's birth message every input again.
TEST(PublisherTest, HomeAssistantIsToldOnceAndAgainWhenItComes) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  MosquittoSub sub(broker.port(), "homeassistant/binary_sensor/#");
  // The totals of 17, 33 and 34 below count every message, so the subscription has to stand before
  // the publisher starts.
  ASSERT_TRUE(sub.WaitFor([&] { return sub.subscribed(); }));
  mqtt::Config config = ConfigFor(broker.port(), "ha");
  config.homeAssistant = true;
  // The array counts from 0 and the topics from 1: index 1 is input 2.
  config.deviceClasses[1] = QStringLiteral("door");
  mqtt::Publisher publisher(config, QuickOptions());
  StatusLog status(publisher);
  std::array<std::string, 16> names;
  for (int i = 0; i < 16; ++i) names[i] = "relay " + std::to_string(i + 1);
  // No input has been reported yet, so the names in the first discovery can come only from here.
  publisher.SetNames(names);
  ASSERT_TRUE(publisher.Start().empty());
  const QByteArray two = "homeassistant/binary_sensor/ha_2/config";
  ASSERT_TRUE(sub.WaitForCount("homeassistant/binary_sensor/ha_16/config", 1));
  EXPECT_EQ(Json(sub.On(two)[0].payload)[u"name"].toString(), u"relay 2");
  EXPECT_EQ(Json(sub.On(two)[0].payload)[u"device_class"].toString(), u"door");
  // Input 3 was given no class of its own and is announced as "power".
  EXPECT_EQ(Json(sub.On("homeassistant/binary_sensor/ha_3/config")[0]
                     .payload)[u"device_class"]
                .toString(),
            u"power");

  // Many input changes, then one rename: one message, the renamed input's.
  for (int k = 0; k < 50; ++k)
    publisher.SetInput(
        {1 + k % 16, k % 2, names[k % 16], QDateTime::currentDateTime()});
  // The loop before kept each input's name, as with k = 49: input 2, state 1, "relay 2". This call
  // gives input 5 a new one.
  publisher.SetInput({5, 1, "pump 5", QDateTime::currentDateTime()});
  const QByteArray five = "homeassistant/binary_sensor/ha_5/config";
  ASSERT_TRUE(sub.WaitForCount(five, 2));
  EXPECT_EQ(Json(sub.On(five)[1].payload)[u"name"].toString(), u"pump 5");
  // 16 from the start and 1 for the rename; the 50 state changes added none.
  EXPECT_EQ(sub.messages().size(), 17u);

  // Home Assistant starts: every input again.
  ASSERT_TRUE(MosquittoPub(broker.port(), "homeassistant/status", "online"));
  ASSERT_TRUE(sub.WaitForCount(two, 2));
  // Input 2's second message does not prove that the others are in, so the total is awaited too:
  // 17 + 16 = 33.
  ASSERT_TRUE(sub.WaitFor([&] { return sub.messages().size() >= 33u; }));
  // The repeat carries the name as last told, not the one given by SetNames.
  EXPECT_EQ(Json(sub.On(five).back().payload)[u"name"].toString(), u"pump 5");
  // Its last will says nothing to the station.
  ASSERT_TRUE(MosquittoPub(broker.port(), "homeassistant/status", "offline"));
  // names[5] is "relay 6", the name input 6 already has, so only the next call is a rename.
  publisher.SetInput({6, 1, names[5], QDateTime::currentDateTime()});
  publisher.SetInput({6, 1, "renamed 6", QDateTime::currentDateTime()});
  // Input 6's third: one at the start, one after the birth message, one for the rename.
  ASSERT_TRUE(sub.WaitForCount("homeassistant/binary_sensor/ha_6/config", 3));
  // 33 + 1 for the rename; had "offline" been answered as "online" is, every input would have been
  // sent once more.
  EXPECT_EQ(sub.messages().size(), 34u);
}

}  // namespace
