// A station keeps its own retained topics true on a real broker: what
// someone else publishes there is corrected at once, every state is
// published again now and then, and two stations of one id stop fighting.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include "mqtt/payloads.h"
#include "tests/mqtt/publisher_fixture.h"
#include "tests/support/mosquitto_pub.h"

namespace {

using mqtt::BrokerStatus;

const QByteArray kBase = "relay-monitor/st-1/";

// The last payload seen on `topic`, empty when none came.
QByteArray Last(const MosquittoSub& sub, const QByteArray& topic) {
  const auto seen = sub.On(topic);
  return seen.empty() ? QByteArray() : seen.back().payload;
}

class OwnTopicsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker_.running()) << broker_.output(); }

  TempFolder folder_;
  MosquittoBroker broker_{folder_.path()};
};

TEST_F(OwnTopicsTest, ForgedValuesOnItsTopicsAreCorrectedAtOnce) {
  MosquittoSub plant(broker_.port(), "relay-monitor/#");
  mqtt::Publisher publisher(ConfigFor(broker_.port()), QuickOptions());
  StatusLog status(publisher);
  const mqtt::InputStatus pump{1, 1, "Pump", QDateTime::currentDateTime()};
  publisher.SetLine({mqtt::LineState::kOk, ""});
  publisher.SetInput(pump);
  ASSERT_TRUE(publisher.Start().empty());
  ASSERT_TRUE(plant.WaitForCount(kBase + "input/1", 1));

  const QByteArray input = mqtt::InputPayload(pump);
  const struct {
    QByteArray topic, forged, ours;
  } forged[] = {{kBase + "status", "offline", "online"},
                {kBase + "line", "lost: forged", "ok"},
                {kBase + "input/1", R"({"state":0,"name":"ALL OK"})", input}};
  for (const auto& f : forged) {
    SCOPED_TRACE(f.topic.toStdString());
    const std::size_t before = plant.On(f.topic).size();
    ASSERT_TRUE(MosquittoPub(broker_.port(), f.topic, f.forged, true));
    QElapsedTimer took;
    took.start();
    // The forged value, then the station's own again.
    ASSERT_TRUE(plant.WaitFor([&] {
      const auto seen = plant.On(f.topic);
      return seen.size() >= before + 2 && seen.back().payload == f.ours;
    })) << plant.log();
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(plant.On(f.topic)[before].payload, f.forged);
  }
  // What the broker keeps is the station's again.
  MosquittoSub late(broker_.port(), "relay-monitor/#");
  ASSERT_TRUE(late.WaitFor([&] {
    return Last(late, kBase + "status") == "online" &&
           Last(late, kBase + "line") == "ok" &&
           Last(late, kBase + "input/1") == input;
  })) << late.log();
  // Counted, and told in its status.
  ASSERT_TRUE(
      status.WaitFor([](const BrokerStatus& s) { return s.corrected >= 1; }));
  EXPECT_FALSE(status.last().duplicateId);
  EXPECT_NE(mqtt::StatusText(i18n::lgEnglish, status.last())
                .find("foreign values on the station's topics corrected"),
            std::string::npos);
}

TEST_F(OwnTopicsTest, EveryStateIsPublishedAgainNowAndThen) {
  MosquittoSub plant(broker_.port(), "relay-monitor/#");
  mqtt::PublisherOptions options = QuickOptions();
  options.ownRetained.reassertEvery = std::chrono::milliseconds(300);
  mqtt::Publisher publisher(ConfigFor(broker_.port()), options);
  StatusLog status(publisher);
  publisher.SetLine({mqtt::LineState::kIdle, ""});
  publisher.SetInput({2, 0, "Valve", QDateTime::currentDateTime()});
  ASSERT_TRUE(publisher.Start().empty());
  // Nothing forged, nothing changed: the same states again and again.
  ASSERT_TRUE(plant.WaitFor([&] {
    return plant.On(kBase + "status").size() >= 3 &&
           plant.On(kBase + "line").size() >= 3 &&
           plant.On(kBase + "input/2").size() >= 3;
  })) << plant.log();
  EXPECT_EQ(status.last().corrected, 0);
}

TEST_F(OwnTopicsTest, TwoStationsOfOneIdStopFightingAndSaySo) {
  MosquittoSub plant(broker_.port(), "relay-monitor/#");
  mqtt::Publisher a(ConfigFor(broker_.port()), QuickOptions());
  mqtt::Publisher b(ConfigFor(broker_.port()), QuickOptions());
  StatusLog statusA(a);
  StatusLog statusB(b);
  a.SetLine({mqtt::LineState::kOk, ""});
  b.SetLine({mqtt::LineState::kLost, "cable"});
  ASSERT_TRUE(a.Start().empty());
  ASSERT_TRUE(b.Start().empty());
  // One of them, or both, tell it.
  const auto duplicate = [](const BrokerStatus& s) { return s.duplicateId; };
  const QDeadlineTimer deadline(20000);
  bool said = false;
  while (!said && !deadline.hasExpired())
    said = statusA.WaitFor(duplicate, 50) || statusB.WaitFor(duplicate, 50);
  ASSERT_TRUE(said);
  const BrokerStatus told =
      statusA.last().duplicateId ? statusA.last() : statusB.last();
  EXPECT_NE(
      mqtt::StatusText(i18n::lgEnglish, told).find("duplicate station id"),
      std::string::npos);
  // The fight is over: between two messages of a third client, passed on
  // by the broker in the order it took them, nothing on the line's topic.
  const auto barrier = [&](int n) {
    EXPECT_TRUE(MosquittoPub(broker_.port(), "relay-monitor/other/status",
                             "online", false));
    EXPECT_TRUE(plant.WaitForCount("relay-monitor/other/status", n));
    return plant.On(kBase + "line").size();
  };
  const std::size_t first = barrier(1);
  EXPECT_EQ(barrier(2), first);
}

}  // namespace
