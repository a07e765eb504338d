// The access-control file we ship for Mosquitto, in a real broker: each
// station's account writes only its own topics and its discovery messages,
// the readers' accounts write nothing but the operators' decisions on
// alarms and the recorder's replay requests, and a client without an
// account cannot connect.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <filesystem>
#include <fstream>

#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_flood.h"
#include "tests/support/mosquitto_sub.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kPassword[] = "test-only-secret";

// The shipped file, with one more account of the test's own that reads the
// discovery messages and speaks as Home Assistant (nothing the file grants
// is changed).
std::filesystem::path AclOfTheTest(const std::filesystem::path& folder) {
  QFile shipped(QStringLiteral(RELAY_MOSQUITTO_ACL));
  EXPECT_TRUE(shipped.open(QIODevice::ReadOnly)) << RELAY_MOSQUITTO_ACL;
  const std::filesystem::path acl = folder / "relay-monitor.acl";
  std::ofstream out(acl);
  out << shipped.readAll().toStdString()
      << "\nuser discovery-reader\ntopic read homeassistant/#\n"
      << "topic write homeassistant/status\n";
  return acl;
}

std::filesystem::path Passwords(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / "passwords";
  bool first = true;
  for (const char* user :
       {"plant-view", "recorder", "line-7", "line-8", "discovery-reader"}) {
    QStringList args;
    if (first) args << QStringLiteral("-c");
    args << QStringLiteral("-b") << QString::fromStdString(file.string())
         << QString::fromUtf8(user) << QString::fromUtf8(kPassword);
    EXPECT_EQ(QProcess::execute(QStringLiteral("mosquitto_passwd"), args), 0);
    first = false;
  }
  return file;
}

MosquittoBroker::Options Guarded(const std::filesystem::path& folder) {
  MosquittoBroker::Options o;
  o.anonymous = false;
  o.extra = "password_file " + Passwords(folder).string() + "\nacl_file " +
            AclOfTheTest(folder).string() + "\n";
  return o;
}

MosquittoSub::Options As(const char* user, const QByteArray& topic) {
  MosquittoSub::Options o;
  o.topic = topic;
  o.extra = {QStringLiteral("-u"), QString::fromUtf8(user),
             QStringLiteral("-P"), QString::fromUtf8(kPassword)};
  return o;
}

class BrokerAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker_.running()) << broker_.output(); }

  TempFolder folder_;
  MosquittoBroker broker_{folder_.path(), Guarded(folder_.path())};
};

TEST_F(BrokerAccessTest, AStationWritesOnlyItsOwnTopics) {
  MosquittoSub recorder(broker_.port(), As("recorder", "relay-monitor/#"));
  MosquittoSub discovery(broker_.port(),
                         As("discovery-reader", "homeassistant/#"));
  // The plant view's own subscription.
  MosquittoSub view(broker_.port(), As("plant-view", "relay-monitor/+/#"));
  ASSERT_TRUE(recorder.subscribed() && discovery.subscribed() &&
              view.subscribed());

  MosquittoFlood station(broker_.port(), "line-7", kPassword);
  ASSERT_TRUE(station.connected());
  // Forged on another station's topics first, then its own: what arrives
  // after its own would have arrived before it.
  ASSERT_TRUE(station.Publish({
      {"relay-monitor/line-8/status", "offline"},
      {"relay-monitor/line-8/input/1", R"({"state":0,"name":"forged"})"},
      {"homeassistant/binary_sensor/line-8_1/config", "{}"},
      {"relay-monitor/other/status", "online"},
      {"homeassistant/binary_sensor/line-7_16/config", "{}"},
      {"relay-monitor/line-7/status", "online"},
  }));
  ASSERT_TRUE(recorder.WaitForCount("relay-monitor/line-7/status", 1));
  ASSERT_TRUE(view.WaitForCount("relay-monitor/line-7/status", 1));
  ASSERT_TRUE(discovery.WaitForCount(
      "homeassistant/binary_sensor/line-7_16/config", 1));
  EXPECT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(view.messages().size(), 1u);
  EXPECT_EQ(discovery.messages().size(), 1u);

  // A station reads its own topics back (the retained state included).
  MosquittoSub itself(broker_.port(), As("line-7", "relay-monitor/line-7/#"));
  ASSERT_TRUE(itself.WaitForCount("relay-monitor/line-7/status", 1));
  // And hears Home Assistant's birth.
  MosquittoSub birth(broker_.port(), As("line-7", "homeassistant/status"));
  ASSERT_TRUE(birth.subscribed());
  MosquittoFlood ha(broker_.port(), "discovery-reader", kPassword);
  ASSERT_TRUE(ha.Publish({{"homeassistant/status", "online"}}));
  ASSERT_TRUE(birth.WaitForCount("homeassistant/status", 1));
}

TEST_F(BrokerAccessTest, TheReadersWriteNothing) {
  MosquittoSub recorder(broker_.port(), As("recorder", "relay-monitor/#"));
  ASSERT_TRUE(recorder.subscribed());
  for (const char* reader : {"plant-view", "recorder"}) {
    MosquittoFlood client(broker_.port(), reader, kPassword);
    ASSERT_TRUE(client.connected()) << reader;
    // Taken and acknowledged by the broker, and passed on to no one.
    ASSERT_TRUE(client.Publish({{"relay-monitor/line-7/status", "offline"},
                                {"relay-monitor/line-7/line", "lost: forged"},
                                {"relay-monitor/line-7/event", "{}"}}));
  }
  // The broker passes messages on in the order it took them.
  MosquittoFlood station(broker_.port(), "line-7", kPassword);
  ASSERT_TRUE(station.Publish({{"relay-monitor/line-7/line", "ok"}}));
  ASSERT_TRUE(recorder.WaitForCount("relay-monitor/line-7/line", 1));
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].payload, "ok");
}

// Only the recorder asks a station to send its events again; the station
// hears the request on its own topic.
TEST_F(BrokerAccessTest, OnlyTheRecorderWritesAReplayRequest) {
  MosquittoSub station(broker_.port(),
                       As("line-7", "relay-monitor/line-7/replay"));
  ASSERT_TRUE(station.subscribed());
  for (const char* other : {"plant-view", "line-7", "line-8"}) {
    MosquittoFlood client(broker_.port(), other, kPassword);
    ASSERT_TRUE(client.connected()) << other;
    ASSERT_TRUE(client.Publish(
        {{"relay-monitor/line-7/replay", R"({"from":1,"to":2})"}}));
  }
  MosquittoFlood recorder(broker_.port(), "recorder", kPassword);
  ASSERT_TRUE(recorder.Publish(
      {{"relay-monitor/line-7/replay", R"({"from":3,"to":4})"}}));
  ASSERT_TRUE(station.WaitForCount("relay-monitor/line-7/replay", 1));
  ASSERT_EQ(station.messages().size(), 1u);
  EXPECT_EQ(station.messages()[0].payload, R"({"from":3,"to":4})");
}

// A decision on an alarm comes from the operators' accounts (the plant
// view's, the recorder's for its page), never from a station, not even on
// its own alarms.
TEST_F(BrokerAccessTest, OnlyTheOperatorsAccountsDecideOnAlarms) {
  MosquittoSub view(broker_.port(),
                    As("plant-view", "relay-monitor/+/alarm/+"));
  ASSERT_TRUE(view.subscribed());
  for (const char* station : {"line-7", "line-8"}) {
    MosquittoFlood client(broker_.port(), station, kPassword);
    ASSERT_TRUE(client.connected()) << station;
    ASSERT_TRUE(client.Publish(
        {{"relay-monitor/line-7/alarm/offline", R"({"state":"forged"})"}}));
  }
  MosquittoFlood recorder(broker_.port(), "recorder", kPassword);
  ASSERT_TRUE(recorder.Publish(
      {{"relay-monitor/line-7/alarm/lost", R"({"state":"page"})"}}));
  MosquittoFlood other(broker_.port(), "plant-view", kPassword);
  ASSERT_TRUE(other.Publish(
      {{"relay-monitor/line-7/alarm/offline", R"({"state":"view"})"}}));
  ASSERT_TRUE(view.WaitForCount("relay-monitor/line-7/alarm/offline", 1));
  ASSERT_TRUE(view.WaitForCount("relay-monitor/line-7/alarm/lost", 1));
  ASSERT_EQ(view.messages().size(), 2u);
  for (const auto& m : view.messages()) {
    EXPECT_NE(m.payload, R"({"state":"forged"})");
  }
}

TEST_F(BrokerAccessTest, AClientWithoutAnAccountCannotConnect) {
  EXPECT_FALSE(MosquittoFlood(broker_.port()).connected());
  EXPECT_FALSE(MosquittoFlood(broker_.port(), "line-7", "wrong").connected());
  EXPECT_FALSE(MosquittoFlood(broker_.port(), "nobody", kPassword).connected());
  EXPECT_TRUE(MosquittoFlood(broker_.port(), "line-7", kPassword).connected());
}

}  // namespace
