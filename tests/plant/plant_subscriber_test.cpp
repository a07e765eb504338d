// The reading side against a real broker the test starts, with real
// publishers: retained states seen before it started, live messages in
// order, the last will of a station killed hard, a broker restart, and
// what a stranger can publish there (huge messages, floods).
#include "plant/plant_subscriber.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <thread>

#include "plant/plant_model.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_pub.h"
#include "tests/support/plant_flood.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_certificates.h"

namespace {

using plant::PlantModel;
using plant::PlantSubscriber;
using plant::ReceivedMessage;

// The limit of a wait in milliseconds, not a delay: QTest::qWaitFor keeps processing Qt events and
// returns as soon as its condition holds, so a generous value costs time only when a test fails.
constexpr int kWaitMs = 10000;

// A subscriber feeding a model, as the plant view does.
class Reader {
 public:
  // The subscriber and the model get the same prefix, because the model is handed full topics such
  // as plant/st-1/line. The constructor only wires the two together; nothing is received until
  // Start is called, so no batch can come before the handler below is connected.
  Reader(int port, PlantSubscriber::Bounds bounds = {})
      : subscriber_(Login(port), QStringLiteral("plant"), bounds),
        model_(QStringLiteral("plant")) {
    // The lambda has no receiver object, so Qt calls it directly in the thread that emits
    // Received. It holds this, so a Reader has to stay where it was built.
    QObject::connect(
        &subscriber_, &PlantSubscriber::Received,
        [this](const std::vector<ReceivedMessage>& batch) {
          for (const ReceivedMessage& m : batch) {
            received_.push_back(m);
            // A message over the size bound comes without its payload, so it is counted and never
            // handed to Take. It still enters received_, so after one of these the indexes of
            // received_ and results_ no longer match.
            if (m.tooLarge) {
              model_.CountDropped(plant::Fault::kTooLarge, m.topic);
            } else {
              // The time given to the model is a counter, not the wall clock: the first message is
              // taken at 1, the next at 2. Times thus rise strictly and are the same in each run.
              results_.push_back(model_.Take(m.topic, m.payload, ++clock_));
            }
          }
        });
  }
  // Static because the constructor calls it in its initializer list, before any member exists.
  static plant::BrokerLogin Login(int port) {
    plant::BrokerLogin login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = port;
    return login;
  }

  PlantSubscriber subscriber_;
  PlantModel model_;
  std::vector<ReceivedMessage> received_;
  std::vector<PlantModel::Result> results_;
  std::int64_t clock_ = 0;

  // True means connected, not that the retained messages are in: those follow the subscription, so
  // a test waits for them separately. If Start fails, it returns at once instead of running into
  // the time limit.
  bool Connect() {
    if (!subscriber_.Start()) return false;
    return QTest::qWaitFor(
        [&] { return subscriber_.State() == plant::BrokerState::kConnected; },
        kWaitMs);
  }
  // Null for an id the model does not know. The pointer leads into what the model holds, so the
  // waits look the station up anew at each poll instead of keeping it while messages come in.
  const plant::Station* StationOf(const QByteArray& id) const {
    const std::optional<int> i = model_.Find(QString::fromUtf8(id));
    return i ? &model_.Stations()[*i] : nullptr;
  }
};

// GoogleTest builds a new fixture for each test, so each has its own folder and its own broker
// with no retained messages from another. folder_ stands before broker_ because the broker is
// built from its path, and is destroyed after it.
class PlantSubscriberTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  MosquittoBroker broker_{folder_.path()};
  // A fatal failure here keeps GoogleTest from running the test body, so a broker that did not
  // start is reported once with its output.
  void SetUp() override { ASSERT_TRUE(broker_.running()) << broker_.output(); }
  int port() const { return broker_.port(); }
};

TEST_F(PlantSubscriberTest, RetainedStatesFromBeforeTheStartAreShown) {
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-1/status", "online", true));
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-1/line", "ok", true));
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-1/input/4",
                           R"({"state":1,"name":"CDP2"})", true));
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-1/input/5",
                           R"({"state":0,"name":"5SP"})", true));
  // Not under the prefix: never asked for.
  ASSERT_TRUE(MosquittoPub(port(), "elsewhere/st-9/status", "online", true));

  Reader r(port());
  ASSERT_TRUE(r.Connect());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const plant::Station* s = r.StationOf("st-1");
        return s && s->inputs[4].state == 0;
      },
      kWaitMs));
  const plant::Station& s = *r.StationOf("st-1");
  EXPECT_EQ(s.presence, plant::Presence::kOnline);
  EXPECT_EQ(s.line, plant::Line::kOk);
  // Topics count inputs from 1, the array from 0: input/4 is inputs[3] and input/5 is inputs[4].
  EXPECT_EQ(s.inputs[3].state, 1);
  EXPECT_EQ(s.inputs[3].name, QStringLiteral("CDP2"));
  EXPECT_EQ(s.inputs[4].name, QStringLiteral("5SP"));
  // A broker sets the retain flag when it sends a stored message to a new subscription and clears
  // it on live delivery, so the flag shows that these were published before the reader came.
  for (const ReceivedMessage& m : r.received_) EXPECT_TRUE(m.retained);
  // One station and nothing dropped: the message under elsewhere was neither taken nor received
  // and refused.
  EXPECT_EQ(r.model_.Stations().size(), 1u);
  EXPECT_EQ(r.model_.Dropped(), 0u);
}

TEST_F(PlantSubscriberTest, LiveMessagesArriveInTheOrderSent) {
  Reader r(port());
  ASSERT_TRUE(r.Connect());
  // One publisher, one connection: the broker keeps its order.
  QByteArray lines;
  constexpr int kEvents = 300;
  for (int i = 0; i < kEvents; ++i) {
    // For i = 7 this adds the line {"text":"e7"}. With -l mosquitto_pub sends each line as a
    // message of its own, without the newline.
    lines += R"({"text":"e)" + QByteArray::number(i) + "\"}\n";
  }
  QProcess pub;
  pub.start(QStringLiteral("mosquitto_pub"),
            {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
             QStringLiteral("-p"), broker_.portText(), QStringLiteral("-q"),
             QStringLiteral("1"), QStringLiteral("-t"),
             QStringLiteral("plant/st/event"), QStringLiteral("-l")});
  ASSERT_TRUE(pub.waitForStarted(kWaitMs));
  pub.write(lines);
  // The end of input is what makes mosquitto_pub finish. The written lines leave the process's
  // buffer while the wait below runs the event loop.
  pub.closeWriteChannel();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == kEvents; }, kWaitMs));
  pub.waitForFinished(kWaitMs);
  for (int i = 0; i < kEvents; ++i) {
    EXPECT_EQ(r.received_[i].payload,
              R"({"text":"e)" + QByteArray::number(i) + "\"}")
        << i;
    EXPECT_FALSE(r.received_[i].retained);
  }
  // The model keeps the latest ones, in order.
  const auto& events = r.StationOf("st")->events;
  ASSERT_FALSE(events.empty());
  // Just the newest event is compared, e299 from i = 299, because the model need not keep all 300.
  EXPECT_EQ(events.back().text, QStringLiteral("e299"));
}

TEST_F(PlantSubscriberTest, StatesComeAtQosZeroEventsAtQosOneAndEachOnce) {
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-q/status", "online", true));
  PlantSubscriber::Bounds once;
  // An empty list means that the subscription is not made a second time. Otherwise the retained
  // status would come again and the exact counts below would not hold.
  once.resubscribeMs = {};
  Reader r(port(), once);
  ASSERT_TRUE(r.Connect());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == 1; }, kWaitMs));
  ASSERT_TRUE(
      MosquittoPub(port(), "plant/st-q/event", R"({"text":"e"})", false, 1));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == 2; }, kWaitMs));
  EXPECT_EQ(r.received_[0].qos, 0);
  EXPECT_EQ(r.received_[1].topic, "plant/st-q/event");
  // A broker delivers at the lower of the publisher's and the subscription's QoS, so a 1 here
  // needs both to be 1.
  EXPECT_EQ(r.received_[1].qos, 1);

  // What the subscriber publishes (an operator's decision), another reader
  // receives, retained.
  ASSERT_TRUE(r.subscriber_.Publish(QStringLiteral("plant/st-q/alarm/offline"),
                                    R"({"state":"acknowledged"})", true));
  // The third message is the reader's own publication coming back: its subscription covers the
  // topic it published to.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == 3; }, kWaitMs));
  Reader later(port(), once);
  ASSERT_TRUE(later.Connect());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const ReceivedMessage& m : later.received_) {
          if (m.topic == "plant/st-q/alarm/offline" && m.retained) return true;
        }
        return false;
      },
      kWaitMs));
  // Nothing came twice, to either.
  EXPECT_EQ(r.received_.size(), 3u);
}

TEST_F(PlantSubscriberTest, AResubscriptionBringsTheRetainedStatesAgain) {
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-s/status", "online", true));
  PlantSubscriber::Bounds bounds;
  // One entry, so one further subscription, 200 ms after the first. The broker answers a repeated
  // subscription with the retained messages again, which makes two messages from one publication.
  bounds.resubscribeMs = {200};
  Reader r(port(), bounds);
  ASSERT_TRUE(r.Connect());
  // Once at the subscription, once more when it is made again.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == 2; }, kWaitMs));
  EXPECT_TRUE(r.received_[1].retained);
  EXPECT_EQ(r.received_[1].topic, "plant/st-s/status");
}

// A thousand stations' 17,000 retained states, through a broker on its
// default settings (it queues a thousand QoS 1 messages per client and
// drops the rest): every one arrives. Then the broker restarts, forgetting
// them, and every station publishes its states anew at once while the view
// reconnects: every state is right again within 15 s.
TEST_F(PlantSubscriberTest,
       AThousandStationsAllArriveAndComeBackAfterARestart) {
  constexpr int kStations = 1000;
  PlantFlood flood(port(), 10);
  ASSERT_TRUE(flood.WaitForConnects(10));
  ASSERT_TRUE(flood.Publish(kStations, 0));
  Reader r(port());
  // True when the model shows exactly the thousand stations, each online with its line ok and its
  // 16 inputs in the state that PlantFlood computes for that station, input and generation. The
  // cheap size check comes first because each poll may otherwise compare 16,000 inputs.
  const auto allAt = [&](int generation) {
    if (r.model_.Stations().size() != kStations) return false;
    for (int s = 0; s < kStations; ++s) {
      const plant::Station* st = r.StationOf(PlantFlood::StationId(s));
      if (!st || st->presence != plant::Presence::kOnline ||
          st->line != plant::Line::kOk) {
        return false;
      }
      for (int n = 1; n <= 16; ++n) {
        if (st->inputs[n - 1].state != PlantFlood::StateOf(s, n, generation))
          return false;
      }
    }
    return true;
  };
  // Taken before Connect, so the printed time includes connecting and subscribing.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(r.Connect());
  ASSERT_TRUE(QTest::qWaitFor([&] { return allAt(0); }, 15000))
      << r.received_.size() << " messages, " << r.model_.Stations().size()
      << " stations";
  const auto first = std::chrono::steady_clock::now() - start;

  broker_.Restart();
  ASSERT_TRUE(broker_.running()) << broker_.output();
  // The count of connections runs on over the restart: ten publishers connected before it and the
  // same ten after it make 20. Publishing earlier could reach a publisher that is not back yet.
  ASSERT_TRUE(flood.WaitForConnects(20));
  const auto restarted = std::chrono::steady_clock::now();
  ASSERT_TRUE(flood.Publish(kStations, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return allAt(1); }, 15000))
      << r.model_.Stations().size() << " stations";
  std::printf(
      "1000 stations: all states in %lld ms; after a restart in %lld "
      "ms\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(first).count()),
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - restarted)
              .count()));
}

TEST_F(PlantSubscriberTest, AStationKilledHardGoesOfflineByItsLastWill) {
  Reader r(port());
  ASSERT_TRUE(r.Connect());
  WillingPublisher station(port(), "plant/st-k/status", "plant/st-k/status",
                           "offline");
  ASSERT_TRUE(station.started());
  // The station must be seen online first. Otherwise the wait for offline would not show that the
  // will changed anything.
  station.Line("online");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const plant::Station* s = r.StationOf("st-k");
        return s && s->presence == plant::Presence::kOnline;
      },
      kWaitMs));
  // Killed, the process sends no MQTT DISCONNECT, and that is when a broker publishes a client's
  // will. After an orderly disconnect it would discard it.
  station.KillHard();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return r.StationOf("st-k")->presence == plant::Presence::kOffline;
      },
      kWaitMs));
  EXPECT_TRUE(r.results_.back().wentOffline);

  // The will is retained: a view started later sees the station offline.
  Reader later(port());
  ASSERT_TRUE(later.Connect());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const plant::Station* s = later.StationOf("st-k");
        return s && s->presence == plant::Presence::kOffline;
      },
      kWaitMs));
}

TEST_F(PlantSubscriberTest, ABrokerRestartReconnectsAndResendsRetainedStates) {
  Reader r(port());
  ASSERT_TRUE(r.Connect());
  // Watching begins after the connection is up, so the first recorded change is the loss caused by
  // the restart.
  QSignalSpy states(&r.subscriber_, &PlantSubscriber::StateChanged);
  broker_.Restart();  // without persistence: it forgot every retained state
  ASSERT_TRUE(broker_.running()) << broker_.output();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Connected alone could still be the state from before the loss was noticed. Two changes,
        // away and back, show that it is the new connection.
        return r.subscriber_.State() == plant::BrokerState::kConnected &&
               states.size() >= 2;
      },
      kWaitMs));
  EXPECT_EQ(states.first().at(0).value<plant::BrokerState>(),
            plant::BrokerState::kDisconnected);
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-r/line", "lost: unplugged", true));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const plant::Station* s = r.StationOf("st-r");
        return s && s->line == plant::Line::kLost;
      },
      kWaitMs));
  // The payload "lost: unplugged" is split: the word before the colon gives Line::kLost, the rest
  // is the reason.
  EXPECT_EQ(r.StationOf("st-r")->lineReason, QStringLiteral("unplugged"));
}

TEST_F(PlantSubscriberTest, AHugeMessageIsCountedByItsTopicWithoutItsPayload) {
  Reader r(port());
  ASSERT_TRUE(r.Connect());
  // 1 << 20 is 1,048,576 bytes, over the subscriber's default bound. The small message sent after
  // it shows that the reader goes on.
  ASSERT_TRUE(
      MosquittoPub(port(), "plant/st-h/input/1", QByteArray(1 << 20, '{')));
  ASSERT_TRUE(MosquittoPub(port(), "plant/st-h/status", "online"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == 2; }, kWaitMs));
  EXPECT_TRUE(r.received_[0].tooLarge);
  EXPECT_TRUE(r.received_[0].payload.isEmpty());
  EXPECT_EQ(r.model_.Dropped(plant::Fault::kTooLarge), 1u);
  EXPECT_EQ(r.StationOf("st-h")->presence, plant::Presence::kOnline);
}

TEST_F(PlantSubscriberTest, AFloodWhileTheWindowIsBusyIsBoundedAndCounted) {
  PlantSubscriber::Bounds bounds;
  bounds.waitingMessages = 10;
  Reader r(port(), bounds);
  ASSERT_TRUE(r.Connect());
  constexpr int kSent = 50;
  QProcess pub;
  pub.start(QStringLiteral("mosquitto_pub"),
            {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
             QStringLiteral("-p"), broker_.portText(), QStringLiteral("-q"),
             QStringLiteral("1"), QStringLiteral("-t"),
             QStringLiteral("plant/st-f/event"), QStringLiteral("-l")});
  ASSERT_TRUE(pub.waitForStarted(kWaitMs));
  for (int i = 0; i < kSent; ++i)
    pub.write(R"({"text":"x"})"
              "\n");
  pub.closeWriteChannel();
  // waitForFinished blocks without running this thread's event loop, so nothing is handed to the
  // reader yet. A qWaitFor here would empty the queue whose bound is being tested.
  ASSERT_TRUE(pub.waitForFinished(kWaitMs));
  // This thread runs no event loop meanwhile, as a window busy drawing:
  // the client thread holds ten and counts the rest.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Each message ends up either waiting or overflowed, so the sum reaches 50 when the client
  // thread has seen them all: 10 held and 40 counted. The deadline ends the loop if some never
  // come.
  while (r.subscriber_.Waiting() + r.subscriber_.Overflowed() < kSent &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(r.subscriber_.Waiting(), 10u);
  EXPECT_EQ(r.subscriber_.Overflowed(), kSent - 10u);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return r.received_.size() == 10; }, kWaitMs));
}

TEST_F(PlantSubscriberTest, ABrokerThatIsNotThereIsRetriedUntilItComes) {
  // The reader gets its port once and retries on it, so the broker has to come back on this same
  // port.
  const int port = broker_.port();
  broker_.Stop();
  Reader r(port);
  // Start succeeds with no broker listening: it begins the attempts and does not wait for a
  // connection. That is why Reader::Connect, which does wait, is not used here.
  ASSERT_TRUE(r.subscriber_.Start());
  EXPECT_NE(r.subscriber_.State(), plant::BrokerState::kConnected);
  broker_.Restart();
  ASSERT_TRUE(broker_.running()) << broker_.output();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return r.subscriber_.State() == plant::BrokerState::kConnected; },
      kWaitMs));
}

TEST(PlantSubscriberTlsTest, ReadsABrokerItsAuthoritySignedAndNoOther) {
  TempFolder folder;
  MakeCertificates(folder.path());
  // A fatal assertion inside a helper returns from that helper alone, so the test has to check for
  // it and stop itself.
  if (::testing::Test::HasFatalFailure()) return;
  const std::string p = folder.path().string();
  MosquittoBroker broker(
      folder.path(), {.extra = "cafile " + p + "/ca.pem\ncertfile " + p +
                               "/server.pem\nkeyfile " + p + "/server.key\n"});
  ASSERT_TRUE(broker.running()) << broker.output();

  struct Case {
    const char* ca;
    const char* host;
    bool connects;
  };
  // The same server certificate has to be valid for the name and for the address. In the third
  // case the host is right and just the authority is another one, so a refusal can come only from
  // the signature.
  const Case cases[] = {{"ca.pem", "localhost", true},
                        {"ca.pem", "127.0.0.1", true},
                        {"other.pem", "localhost", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ca) + " " + c.host);
    plant::BrokerLogin login;
    login.host = QString::fromUtf8(c.host);
    login.port = broker.port();
    login.caFile = QString::fromStdString(p + "/" + c.ca);
    PlantSubscriber subscriber(login, QStringLiteral("plant"));
    QSignalSpy states(&subscriber, &PlantSubscriber::StateChanged);
    // Start returns true even for the authority that will not match: a refused certificate shows
    // later, as a state change with a text.
    ASSERT_TRUE(subscriber.Start()) << subscriber.Problem().toStdString();
    if (c.connects) {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return subscriber.State() == plant::BrokerState::kConnected; },
          kWaitMs));
      continue;
    }
    // The handshake fails and is said; it never counts as connected.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Disconnected could also be the state before any attempt, so two changes are asked for
          // as well.
          return subscriber.State() == plant::BrokerState::kDisconnected &&
                 states.size() >= 2;
        },
        kWaitMs));
    for (const QList<QVariant>& s : states) {
      EXPECT_NE(s.at(0).value<plant::BrokerState>(),
                plant::BrokerState::kConnected);
    }
    EXPECT_FALSE(states.last().at(1).toString().isEmpty());
  }
}

}  // namespace
