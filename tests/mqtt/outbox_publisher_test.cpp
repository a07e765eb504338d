// The publisher with its outbox on disk: events kept over a restart of the
// station while the broker is away, and replay requests answered.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <set>

#include "mqtt/outbox.h"
#include "mqtt/publisher.h"
#include "tests/mqtt/publisher_fixture.h"
#include "tests/support/mosquitto_pub.h"

namespace {

using mqtt::BrokerStatus;

const QByteArray kEvents = "relay-monitor/st-1/event";
const QByteArray kReplay = "relay-monitor/st-1/replay";

// The raw payload stays beside the parsed id and seq, so that a replay can be compared byte for
// byte with the event first received.
struct Seen {
  QString id;
  std::int64_t seq;
  QByteArray payload;
};

std::vector<Seen> EventsOf(const MosquittoSub& sub) {
  std::vector<Seen> out;
  for (const SubscribedMessage& m : sub.On(kEvents)) {
    const QJsonObject o = Json(m.payload);
    out.push_back({o[u"id"].toString(), o[u"seq"].toInteger(), m.payload});
  }
  return out;
}

// Counts ids and not messages: an event delivered twice adds one, so waiting on this number means
// that many different events have come.
std::size_t DistinctIds(const MosquittoSub& sub) {
  std::set<QString> ids;
  for (const Seen& s : EventsOf(sub)) ids.insert(s.id);
  return ids.size();
}

// A port that refuses every connection and that no other test can take:
// bound, never listening.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which lets the system choose a free one;
    // getsockname then reads which it was. The socket stays open until the destructor, and so the
    // port stays taken.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      ADD_FAILURE() << "no port";
    port_ = ntohs(a.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

mqtt::PublisherOptions WithOutbox(const std::filesystem::path& file) {
  mqtt::PublisherOptions o = QuickOptions();
  o.outboxFile = file;
  return o;
}

TEST(OutboxPublisherTest,
     EventsOfAStationStoppedWhileTheBrokerWasAwayComeNext) {
  TempFolder folder;
  const auto outboxFile = folder.path() / "state" / "outbox.sqlite";
  RefusingPort away;
  QString firstRun;
  {
    mqtt::Publisher first(ConfigFor(away.port()), WithOutbox(outboxFile));
    StatusLog status(first);
    ASSERT_TRUE(first.Start().empty());
    // The events must be published once the broker is known to be away, so that they have to wait
    // in the outbox.
    ASSERT_TRUE(status.WaitFor(BrokerStatus::kAway));
    for (int i = 0; i < 30; ++i) first.Publish(ChangeEvent(1, i % 2, "a"));
    firstRun = first.run();
    first.Stop();
  }
  MosquittoBroker broker(folder.path());
  const int port = broker.port();
  MosquittoSub sub(port, kEvents);
  // Events are not retained, so one sent before the subscription stands would be missed and the
  // count of 35 never reached.
  ASSERT_TRUE(sub.WaitFor([&] { return sub.subscribed(); }));
  QString secondRun;
  {
    mqtt::Publisher second(ConfigFor(port), WithOutbox(outboxFile));
    StatusLog status(second);
    ASSERT_TRUE(second.Start().empty());
    // Published without waiting for the connection: the 30 events left on disk must still go ahead
    // of these 5.
    for (int i = 0; i < 5; ++i) second.Publish(ChangeEvent(2, i % 2, "b"));
    secondRun = second.run();
    ASSERT_NE(firstRun, secondRun);
    ASSERT_TRUE(sub.WaitFor([&] { return DistinctIds(sub) >= 35; }))
        << sub.log();
    // Every acknowledgement reached the outbox by the clean stop.
    second.Stop();
  }
  // The earlier run's events first, in order, with the ids they were given.
  std::vector<QString> ids;
  for (const Seen& s : EventsOf(sub)) ids.push_back(s.id);
  // The wait ended on 35 distinct ids; exactly 35 messages means that none of them had come twice.
  ASSERT_EQ(ids.size(), 35u);
  for (int i = 0; i < 30; ++i)
    EXPECT_EQ(ids[i], firstRun + u':' + QString::number(i + 1));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(ids[30 + i], secondRun + u':' + QString::number(i + 1));

  // The file is read directly once the publisher is gone. Acknowledged events stay in it for
  // replays, so Count is still 30 + 5 while nothing is left to send.
  mqtt::Outbox outbox(outboxFile, QString::fromUtf8(kEvents));
  ASSERT_TRUE(outbox.Open());
  EXPECT_TRUE(outbox.Unacknowledged().empty());
  EXPECT_EQ(outbox.Count(), 35);
}

TEST(OutboxPublisherTest, AReplayRequestIsAnsweredWithTheEventsAsTheyWere) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  MosquittoSub sub(broker.port(), kEvents);
  ASSERT_TRUE(sub.WaitFor([&] { return sub.subscribed(); }));
  mqtt::Publisher publisher(ConfigFor(broker.port()),
                            WithOutbox(folder.path() / "outbox.sqlite"));
  StatusLog status(publisher);
  ASSERT_TRUE(publisher.Start().empty());
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnected));
  for (int i = 0; i < 10; ++i) publisher.Publish(ChangeEvent(3, i % 2, "c"));
  ASSERT_TRUE(sub.WaitFor([&] { return sub.On(kEvents).size() >= 10; }));
  std::map<std::int64_t, QByteArray> original;
  for (const Seen& s : EventsOf(sub)) original[s.seq] = s.payload;
  const QByteArray run = publisher.run().toUtf8();

  // What cannot be read is counted and answered with nothing.
  const QByteArray bad[] = {
      "nonsense",     "[1,2]",        R"({"from":"3"})", R"({"from":5,"to":2})",
      R"({"run":5})", R"({"to":-1})", R"({"from":1.5})"};
  // In turn: no JSON, an array, a number given as a string, from above to, a run that is no
  // string, a negative bound, a fraction. They go before the good requests, so an answer to one of
  // them would upset the counts below.
  for (const QByteArray& request : bad)
    ASSERT_TRUE(MosquittoPub(broker.port(), kReplay, request));

  struct Case {
    QByteArray request;
    std::vector<std::int64_t> seqs;
  };
  const Case cases[] = {
      {R"({"from":3,"to":5})", {3, 4, 5}},
      {R"({"run":")" + run + R"(","from":9})", {9, 10}},
      {R"({"to":2})", {1, 2}},
      {R"({"run":"another"})", {}},
      {"{}", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  // The running total of messages on the topic, from the 10 live ones: 13, 15, 17, still 17 for
  // the unknown run, then 27.
  std::size_t expected = 10;
  for (const Case& c : cases) {
    const std::size_t before = sub.On(kEvents).size();
    ASSERT_TRUE(MosquittoPub(broker.port(), kReplay, c.request));
    expected += c.seqs.size();
    if (c.seqs.empty()) continue;  // the next case shows nothing came
    ASSERT_TRUE(sub.WaitFor([&] { return sub.On(kEvents).size() >= expected; }))
        << c.request.toStdString();
    const auto got = sub.On(kEvents);
    ASSERT_EQ(got.size(), expected) << c.request.toStdString();
    for (std::size_t k = 0; k < c.seqs.size(); ++k) {
      EXPECT_EQ(got[before + k].payload, original[c.seqs[k]])
          << c.request.toStdString();
      EXPECT_FALSE(got[before + k].retained);
    }
  }
  // An unknown run is a readable request: it yields no events but is not among the seven counted.
  EXPECT_EQ(publisher.Status().badReplays, 7);
}

}  // namespace
