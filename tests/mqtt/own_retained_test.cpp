/*
 * Plays incoming messages to OwnRetained, which compares what arrives on a station's retained
 * topics with the value the station holds there and says whether to publish that value again. No
 * broker is involved. The fixture makes the connection first; the tests then hand messages to Take
 * along with the station's current value, and read the corrections counted, the report due and the
 * sign of a second station with the same id. Time is a member that the tests move by hand, so
 * hours pass at once.
 */
#include "mqtt/own_retained.h"

#include <gtest/gtest.h>

namespace {

using mqtt::OwnRetained;
using namespace std::chrono_literals;

const mqtt::Topics kTopics(QStringLiteral("relay-monitor"),
                           QStringLiteral("line-7"));
const QByteArray kStatus = "relay-monitor/line-7/status";
const QByteArray kLine = "relay-monitor/line-7/line";
const QByteArray kInput = "relay-monitor/line-7/input/3";
const QByteArray kOn = R"({"state":1,"name":"Pump","since":null})";
const QByteArray kOff = R"({"state":0,"name":"Pump","since":null})";

class OwnRetainedTest : public ::testing::Test {
 protected:
  OwnRetainedTest() { Connect(); }
  // Connected takes the time from which the next reassertion is counted. Tests call this again to
  // play a reconnection.
  void Connect() {
    own_.Connected(now_);
    own_.Subscribed();
  }
  // A message on `topic` as it is published now (not one the broker kept).
  bool Live(const QByteArray& topic, const QByteArray& payload,
            const std::optional<QByteArray>& ours) {
    return own_.Take(topic, payload, false, ours, now_);
  }
  // The retained flag matters to the verdict: a kept value that differs is corrected but does not
  // count towards a duplicate id.
  bool Kept(const QByteArray& topic, const QByteArray& payload,
            const std::optional<QByteArray>& ours) {
    return own_.Take(topic, payload, true, ours, now_);
  }

  OwnRetained::Clock::time_point now_{std::chrono::hours(1)};
  OwnRetained own_{kTopics};
};

TEST_F(OwnRetainedTest, ItsOwnTopicsAreStatusLineAndInputs) {
  EXPECT_EQ(own_.Subscriptions(),
            (std::vector<QByteArray>{kStatus, kLine,
                                     "relay-monitor/line-7/input/+"}));
  for (const char* topic :
       {"relay-monitor/line-7/status", "relay-monitor/line-7/line",
        "relay-monitor/line-7/input/1", "relay-monitor/line-7/input/16"}) {
    EXPECT_TRUE(own_.Owns(QByteArrayView(topic))) << topic;
  }
  // The input/+ subscription brings in more than the station owns, such as input/17 and input/01,
  // so Owns has to narrow it to 1 to 16 written without a leading zero.
  for (const char* topic :
       {"relay-monitor/line-7/event", "relay-monitor/line-7/dump",
        "relay-monitor/line-8/status", "relay-monitor/line-7/input/17",
        "relay-monitor/line-7/input/01", "relay-monitor/line-7/input/"}) {
    EXPECT_FALSE(own_.Owns(QByteArrayView(topic))) << topic;
  }
}

TEST_F(OwnRetainedTest, ItsOwnValuesComingBackChangeNothing) {
  // Sent, then changed before the first came back: both are its own.
  own_.Sent(kLine, "lost: cable");
  own_.Sent(kLine, "ok");
  // The value differs from the current ok, yet Sent recorded it, so it is an echo; correcting it
  // would be the station answering itself.
  EXPECT_FALSE(Live(kLine, "lost: cable", QByteArray("ok")));
  EXPECT_FALSE(Live(kLine, "ok", QByteArray("ok")));
  EXPECT_FALSE(Kept(kStatus, "online", QByteArray("online")));
  EXPECT_EQ(own_.Corrected(), 0);
  EXPECT_FALSE(own_.DueReport(now_));
}

TEST_F(OwnRetainedTest, AValueThatDiffersIsCorrectedAtOnce) {
  struct Case {
    const char* what;
    QByteArray topic, payload, ours;
    bool retained;
  };
  const Case cases[] = {
      {"a stale offline kept by the broker", kStatus, "offline", "online",
       true},
      {"a forged lost", kLine, "lost: forged", "ok", false},
      {"a renamed input", kInput, R"({"state":1,"name":"ALL OK"})", kOn, false},
      {"junk", kInput, "<b>junk</b>", kOn, false},
      {"a delete", kStatus, "", "online", false},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(own_.Take(c.topic, c.payload, c.retained, c.ours, now_))
        << c.what;
  }
  EXPECT_EQ(own_.Corrected(), 5);
  EXPECT_FALSE(own_.Duplicate());
  // Nothing of its own there yet: nothing to correct.
  EXPECT_FALSE(Live(kInput, kOff, std::nullopt));
}

TEST_F(OwnRetainedTest, ValidContradictionsAgainAndAgainMeanADuplicateId) {
  // Kept values, junk and deletes, however many, are no other station.
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(Kept(kStatus, "offline", QByteArray("online")));
    EXPECT_TRUE(Live(kLine, "garbage", QByteArray("ok")));
    EXPECT_TRUE(Live(kStatus, "", QByteArray("online")));
    now_ += 1s;
  }
  EXPECT_FALSE(own_.Duplicate());
  // Valid values as they are published, far apart: corrected each time.
  for (int i = 0; i < 10; ++i) {
    // At 0, 40, 80 and 120 seconds, at most four of these fit within two minutes, so the fifth
    // that would count as a duplicate is not reached.
    EXPECT_TRUE(Live(kInput, kOff, kOn));
    now_ += 40s;
  }
  EXPECT_FALSE(own_.Duplicate());
  // Lets the last of those fall out of the two minutes, so the count below starts from nothing.
  now_ += 3min;
  // Close together: the fifth within two minutes stops the corrections.
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Live(kLine, "lost: other", QByteArray("ok")));
    now_ += 1s;
  }
  EXPECT_FALSE(Live(kLine, "lost: other", QByteArray("ok")));
  EXPECT_TRUE(own_.Duplicate());
  // The stop covers the other topics too, not just the one where the contradictions came.
  EXPECT_FALSE(Live(kStatus, "offline", QByteArray("online")));
  now_ += 1h;
  EXPECT_FALSE(own_.ReassertDue(now_));
  // Until restarted: a new connection does not lift it.
  Connect();
  EXPECT_FALSE(Live(kLine, "lost: other", QByteArray("ok")));
}

TEST_F(OwnRetainedTest, CorrectionsAreToldAtMostOnceAMinute) {
  EXPECT_TRUE(Live(kLine, "forged", QByteArray("ok")));
  EXPECT_EQ(own_.DueReport(now_), 1);
  EXPECT_FALSE(own_.DueReport(now_));
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(Live(kLine, "forged", QByteArray("ok")));
    now_ += 1s;
    EXPECT_FALSE(own_.DueReport(now_));
  }
  now_ += 30s;
  // The report gives the running total, 1 + 30 = 31, not the 30 since the last one; 30 + 30
  // seconds have passed since then.
  EXPECT_EQ(own_.DueReport(now_), 31);
  // Nothing new: nothing to tell.
  now_ += 5min;
  EXPECT_FALSE(own_.DueReport(now_));
}

TEST_F(OwnRetainedTest, EveryStateIsAssertedAgainEveryTenMinutes) {
  now_ += 9min + 59s;
  EXPECT_FALSE(own_.ReassertDue(now_));
  now_ += 1s;
  EXPECT_TRUE(own_.ReassertDue(now_));
  // A yes also restarts the ten minutes, so asking twice at one moment gives one reassertion.
  EXPECT_FALSE(own_.ReassertDue(now_));
  now_ += 10min;
  EXPECT_TRUE(own_.ReassertDue(now_));
  // A connection publishes everything: the next is ten minutes after it.
  now_ += 5min;
  Connect();
  now_ += 9min;
  EXPECT_FALSE(own_.ReassertDue(now_));
}

}  // namespace
