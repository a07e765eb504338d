// The broker away, restarted, silent, or not the one it claims to be.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include "mqtt/publisher.h"
#include "tests/mqtt/publisher_fixture.h"
#include "tests/support/test_certificates.h"

namespace {

using mqtt::BrokerStatus;
using ::testing::HasSubstr;

const QByteArray kEvents = "relay-monitor/st-1/event";
const QByteArray kStatus = "relay-monitor/st-1/status";

// The events' sequence numbers in the order they came, each once: the
// subscriber tells a repeated delivery by its id.
std::vector<std::int64_t> DistinctSeqs(const MosquittoSub& sub,
                                       std::size_t* repeats = nullptr) {
  std::set<QString> ids;
  std::vector<std::int64_t> seqs;
  for (const SubscribedMessage& m : sub.On(kEvents)) {
    const QJsonObject o = Json(m.payload);
    if (ids.insert(o[u"id"].toString()).second)
      seqs.push_back(o[u"seq"].toInteger());
    else if (repeats != nullptr)
      ++*repeats;
  }
  return seqs;
}

MosquittoBroker::Options Persistent() {
  MosquittoBroker::Options o;
  o.persistent = true;
  o.extra = "max_queued_messages 0\n";  // a waiting session keeps them all
  return o;
}

MosquittoSub::Options Session(const QByteArray& topic) {
  MosquittoSub::Options o;
  o.topic = topic;
  o.sessionId = QStringLiteral("plant-watcher");
  return o;
}

TEST(BrokerAwayTest, ARestartInTheMiddleOfABurstLosesNoEvent) {
  TempFolder folder;
  MosquittoBroker broker(folder.path(), Persistent());
  MosquittoSub sub(broker.port(), Session(kEvents));
  mqtt::Publisher publisher(ConfigFor(broker.port()), QuickOptions());
  StatusLog status(publisher);
  publisher.SetInput({1, 1, "NDP2", QDateTime::currentDateTime()});
  ASSERT_TRUE(publisher.Start().empty());
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnected));

  constexpr int kBurst = 3000;
  // The broker goes once a third of the burst is given, with events in
  // flight; the next third is given while it is away.
  for (int i = 0; i < kBurst / 3; ++i)
    publisher.Publish(ChangeEvent(i % 16 + 1, i % 2, "a"));
  // The subscriber stays: its session waits in the broker's store while
  // the broker is away, and it comes back by itself.
  const std::size_t before = status.count();
  broker.Stop();
  for (int i = kBurst / 3; i < 2 * kBurst / 3; ++i)
    publisher.Publish(ChangeEvent(i % 16 + 1, i % 2, "b"));
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kAway, 20000, before));
  broker.Restart();
  if (!sub.running()) sub.Restart();
  for (int i = 2 * kBurst / 3; i < kBurst; ++i)
    publisher.Publish(ChangeEvent(i % 16 + 1, i % 2, "c"));

  ASSERT_TRUE(sub.WaitFor([&] { return DistinctSeqs(sub).size() >= kBurst; }))
      << DistinctSeqs(sub).size() << " of " << kBurst << "\n"
      << sub.log();
  std::size_t repeats = 0;
  const std::vector<std::int64_t> seqs = DistinctSeqs(sub, &repeats);
  ASSERT_EQ(seqs.size(), std::size_t(kBurst));
  // Every event, each told apart by its id (a repeat only of one that was
  // in flight). Across the broker's restart the broker may hand the
  // subscriber what it held for it out of order: order is checked where
  // the broker stays (PublisherTest).
  std::vector<std::int64_t> sorted = seqs;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kBurst; ++i) ASSERT_EQ(sorted[i], i + 1) << i;
  EXPECT_LE(repeats, QuickOptions().inflightWindow);
  // What was given before the broker went and after it came back stays in
  // order on each side.
  EXPECT_TRUE(std::is_sorted(seqs.end() - kBurst / 6, seqs.end()));
  // Reconnected, the station is online again with its retained states.
  MosquittoSub late(broker.port(), "relay-monitor/#");
  ASSERT_TRUE(late.WaitFor([&] {
    return !late.On(kStatus).empty() &&
           !late.On("relay-monitor/st-1/input/1").empty();
  }));
  EXPECT_EQ(late.On(kStatus).back().payload, "online");
}

TEST(BrokerAwayTest, WhatDoesNotFitIsCountedAndAnnouncedOnceInItsPlace) {
  TempFolder folder;
  MosquittoBroker broker(folder.path(), Persistent());
  MosquittoSub sub(broker.port(), Session(kEvents));
  mqtt::PublisherOptions options = QuickOptions();
  options.queueCapacity = 100;
  mqtt::Publisher publisher(ConfigFor(broker.port()), options);
  StatusLog status(publisher);
  std::atomic<int> announcements = 0;
  std::atomic<qint64> announced = 0;
  QObject::connect(
      &publisher, &mqtt::Publisher::eventsLeftOut, &publisher,
      [&](qint64 n) {
        ++announcements;
        announced = n;
      },
      Qt::DirectConnection);
  ASSERT_TRUE(publisher.Start().empty());
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnected));
  sub.Stop();
  const std::size_t before = status.count();
  broker.Stop();
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kAway, 20000, before));

  for (int i = 0; i < 250; ++i) publisher.Publish(ChangeEvent(1, i % 2, "x"));
  EXPECT_EQ(publisher.Status().queued, 100);
  EXPECT_EQ(publisher.Status().leftOut, 150);
  EXPECT_THAT(mqtt::StatusText(i18n::lgEnglish, publisher.Status()),
              HasSubstr("150 events left out"));

  broker.Restart();
  sub.Restart();
  ASSERT_TRUE(sub.WaitFor([&] { return DistinctSeqs(sub).size() >= 100; }));
  publisher.Publish(ChangeEvent(2, 1, "after"));
  ASSERT_TRUE(sub.WaitFor([&] { return DistinctSeqs(sub).size() >= 102; }));

  const std::vector<std::int64_t> seqs = DistinctSeqs(sub);
  ASSERT_EQ(seqs.size(), 102u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seqs[i], i + 1);
  // The left-out events' numbers stay unused: the gap shows in the seqs,
  // and one event in its place says how many.
  std::map<std::int64_t, QJsonObject> bySeq;
  for (const SubscribedMessage& m : sub.On(kEvents)) {
    const QJsonObject o = Json(m.payload);
    bySeq[o[u"seq"].toInteger()] = o;
  }
  EXPECT_EQ(bySeq[251][u"kind"].toString(), u"overflow");
  EXPECT_EQ(bySeq[251][u"lost"].toInteger(), 150);
  EXPECT_EQ(bySeq[252][u"name"].toString(), u"after");
  EXPECT_TRUE(sub.WaitFor([&] { return announcements > 0; }));
  EXPECT_EQ(announcements, 1);
  EXPECT_EQ(announced, 150);
  EXPECT_EQ(publisher.Status().leftOut, 0);
}

TEST(BrokerAwayTest, TheLastWillSaysOfflineWhenTheStationIsKilled) {
  TempFolder folder;
  MosquittoBroker broker(folder.path());
  MosquittoSub sub(broker.port(), kStatus);
  QProcess station;
  station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  station.start(QStringLiteral(PUBLISHING_STATION),
                {broker.portText(), QStringLiteral("st-1")});
  ASSERT_TRUE(station.waitForStarted(10000));
  ASSERT_TRUE(sub.WaitForCount(kStatus, 1));
  EXPECT_EQ(sub.On(kStatus)[0].payload, "online");
  station.kill();  // SIGKILL: no clean stop
  station.waitForFinished(10000);
  ASSERT_TRUE(sub.WaitForCount(kStatus, 2));
  EXPECT_EQ(sub.On(kStatus)[1].payload, "offline");
  // Retained: whoever looks later sees it too.
  MosquittoSub late(broker.port(), kStatus);
  ASSERT_TRUE(late.WaitForCount(kStatus, 1));
  EXPECT_EQ(late.On(kStatus)[0].payload, "offline");
  EXPECT_TRUE(late.On(kStatus)[0].retained);
}

// A port that takes connections and never says a word.
class SilentBroker {
 public:
  SilentBroker() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      ADD_FAILURE() << "no listening socket";
    port_ = ntohs(a.sin_port);
  }
  ~SilentBroker() { ::close(fd_); }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(BrokerAwayTest, ABrokerThatNeverAnswersNeverHoldsUpTheStation) {
  SilentBroker silent;
  mqtt::PublisherOptions options = QuickOptions();
  options.queueCapacity = 1000;
  options.connectTimeout = std::chrono::milliseconds(300);
  mqtt::Publisher publisher(ConfigFor(silent.port()), options);
  StatusLog status(publisher);
  ASSERT_TRUE(publisher.Start().empty());
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnecting));
  // The station's calls only record: none waits for an answer that never
  // comes, so the loop ends while the broker is still silent.
  for (int i = 0; i < 50'000; ++i) {
    publisher.Publish(ChangeEvent(i % 16 + 1, i % 2, "x"));
    publisher.SetInput({i % 16 + 1, i % 2, "x", QDateTime::currentDateTime()});
  }
  EXPECT_NE(publisher.Status().state, BrokerStatus::kConnected);
  EXPECT_EQ(publisher.Status().queued, 1000);
  EXPECT_EQ(publisher.Status().leftOut, 49'000);
  // It gives up on the silent broker and keeps trying.
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kAway));
  const BrokerStatus away = status.lastIn(BrokerStatus::kAway);
  EXPECT_THAT(away.reason, HasSubstr("does not answer"));
  EXPECT_THAT(mqtt::StatusText(i18n::lgEnglish, away),
              HasSubstr("unreachable"));
  // Since when, in the operator's words, kept over the retries.
  ASSERT_TRUE(away.awaySince.isValid());
  EXPECT_THAT(
      mqtt::StatusText(i18n::lgEnglish, away),
      HasSubstr("away since " +
                away.awaySince.toString("yyyy-MM-dd HH:mm:ss").toStdString()));
  EXPECT_THAT(mqtt::StatusText(i18n::lgRussian, away),
              HasSubstr("недоступен с "));
  const std::size_t seen = status.count();
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kConnecting, 20000, seen));
  ASSERT_TRUE(status.WaitFor(BrokerStatus::kAway, 20000, status.count()));
  EXPECT_EQ(status.lastIn(BrokerStatus::kAway).awaySince, away.awaySince);
  publisher.Stop();
}

TEST(BrokerAwayTest, SettingsThatCannotWorkAreRefusedAtStart) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "password";
  {
    std::ofstream out(file);
    out << "secret\n";
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::others_read);
  struct Case {
    const char* what;
    std::function<void(mqtt::Config&)> change;
    mqtt::Problem::Kind kind;
  };
  const Case cases[] = {
      {"a wildcard in the station", [](mqtt::Config& c) { c.station = "a+b"; },
       mqtt::Problem::kBadTopicPart},
      {"a level in the prefix", [](mqtt::Config& c) { c.prefix = "a/b"; },
       mqtt::Problem::kBadTopicPart},
      {"a password file others can read",
       [&](mqtt::Config& c) {
         c.user = "station";
         c.passwordFile = QString::fromStdString(file.string());
       },
       mqtt::Problem::kPasswordFileExposed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mqtt::Config config = ConfigFor(1);
    c.change(config);
    mqtt::Publisher publisher(config, QuickOptions());
    const std::vector<mqtt::Problem> problems = publisher.Start();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, c.kind);
    EXPECT_EQ(publisher.Status().state, BrokerStatus::kRefused);
    EXPECT_THAT(publisher.Status().reason, ::testing::Not(HasSubstr("secret")));
  }
}

// --- TLS ---------------------------------------------------------------

TEST(BrokerAwayTest, TlsReachesABrokerItsAuthoritySignedAndNoOther) {
  TempFolder folder;
  MakeCertificates(folder.path());
  if (HasFatalFailure()) return;
  const std::string p = folder.path().string();
  MosquittoBroker::Options tls;
  tls.extra = "cafile " + p + "/ca.pem\ncertfile " + p +
              "/server.pem\nkeyfile " + p + "/server.key\n";
  MosquittoBroker broker(folder.path(), tls);
  MosquittoSub::Options subOptions;
  subOptions.topic = kEvents;
  subOptions.caFile = QString::fromStdString(p + "/ca.pem");
  MosquittoSub sub(broker.port(), subOptions);

  mqtt::Config right = ConfigFor(broker.port());
  right.caFile = QString::fromStdString(p + "/ca.pem");
  mqtt::Publisher publisher(right, QuickOptions());
  StatusLog status(publisher);
  ASSERT_TRUE(publisher.Start().empty());
  publisher.Publish(ChangeEvent(4, 1, "CDP2"));
  ASSERT_TRUE(sub.WaitForCount(kEvents, 1)) << broker.output();
  EXPECT_EQ(Json(sub.On(kEvents)[0].payload)[u"name"].toString(), u"CDP2");

  mqtt::Config wrong = ConfigFor(broker.port(), "st-2");
  wrong.caFile = QString::fromStdString(p + "/other.pem");
  mqtt::Publisher refused(wrong, QuickOptions());
  StatusLog refusedStatus(refused);
  ASSERT_TRUE(refused.Start().empty());
  refused.Publish(ChangeEvent(4, 1, "never"));
  ASSERT_TRUE(refusedStatus.WaitFor(BrokerStatus::kAway));
  EXPECT_FALSE(refusedStatus.WaitFor(BrokerStatus::kConnected, 300));
  EXPECT_THAT(refusedStatus.lastIn(BrokerStatus::kAway).reason,
              HasSubstr("TLS"));
  EXPECT_EQ(refused.Status().queued, 1);
}

// tlsUseSystemStore: the system's authorities, which know nothing of the
// test's CA, and the CA file beside them when given; the broker's name is
// checked by the context of our own as by the library's.
TEST(BrokerAwayTest, TlsWithTheSystemStoreAddsTheCaFileAndChecksTheName) {
  TempFolder folder;
  MakeCertificates(folder.path());
  if (HasFatalFailure()) return;
  const std::filesystem::path f = folder.path();
  const std::string p = f.string();
  // A certificate of the same CA for another name only.
  {
    std::ofstream out(f / "elsewhere.ext");
    out << "subjectAltName=DNS:elsewhere.invalid\n";
  }
  const QStringList ec = {"-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes"};
  ASSERT_TRUE(Openssl(
      f, QStringList{"req"} + ec +
             QStringList{"-keyout", "elsewhere.key", "-out", "elsewhere.csr",
                         "-subj", "/CN=elsewhere.invalid"}));
  ASSERT_TRUE(
      Openssl(f, {"x509", "-req", "-in", "elsewhere.csr", "-CA", "ca.pem",
                  "-CAkey", "ca.key", "-CAcreateserial", "-out",
                  "elsewhere.pem", "-days", "2", "-extfile", "elsewhere.ext"}));
  MosquittoBroker::Options tls;
  tls.extra = "cafile " + p + "/ca.pem\ncertfile " + p +
              "/server.pem\nkeyfile " + p + "/server.key\n";
  MosquittoBroker broker(f, tls);
  TempFolder otherFolder;
  MosquittoBroker::Options misnamed;
  misnamed.extra = "cafile " + p + "/ca.pem\ncertfile " + p +
                   "/elsewhere.pem\nkeyfile " + p + "/elsewhere.key\n";
  MosquittoBroker elsewhere(otherFolder.path(), misnamed);

  struct Case {
    const char* what;
    int port;
    QString caFile;
    bool connects;
  };
  const QString ca = QString::fromStdString(p + "/ca.pem");
  const Case cases[] = {
      {"the system's authorities alone", broker.port(), {}, false},
      {"the CA file beside them", broker.port(), ca, true},
      {"a certificate for another name", elsewhere.port(), ca, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mqtt::Config config = ConfigFor(c.port, "system-" + QString::number(++n));
    config.tlsUseSystemStore = true;
    config.caFile = c.caFile;
    ASSERT_TRUE(config.tls());
    mqtt::Publisher publisher(config, QuickOptions());
    StatusLog status(publisher);
    ASSERT_TRUE(publisher.Start().empty());
    if (c.connects) {
      EXPECT_TRUE(status.WaitFor(BrokerStatus::kConnected)) << broker.output();
    } else {
      ASSERT_TRUE(status.WaitFor(BrokerStatus::kAway));
      EXPECT_FALSE(status.WaitFor(BrokerStatus::kConnected, 300));
      EXPECT_THAT(status.lastIn(BrokerStatus::kAway).reason, HasSubstr("TLS"));
    }
  }
}

}  // namespace
