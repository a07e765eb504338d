// relay-recorder itself with its page: a station's events stored by the
// recording and read back through the API, the sequence of events with its
// first-out, the recorder's own figures on /metrics, an account made with
// `relay-recorder passwd` that logs in, and the settings it refuses.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include "tests/recorder/outbox_station.h"
#include "tests/recorder/recorder_process.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs the real relay-recorder against a private broker and judges it from outside, by its exit
// status, output, files and HTTP answers. The first test makes accounts, starts the recorder with
// them, publishes five events as a station and follows these through the API, the CSV form, the
// sequence of events and the metrics, then logs in. Its order matters: the accounts file is
// written before the recorder starts, and the five events are awaited before anything is compared
// with them. The second test feeds the program settings it has to refuse and expects it to end by
// itself.
constexpr int kWaitMs = 30000;

// `relay-recorder passwd FILE NAME` with `input` on its standard input.
int Passwd(const std::filesystem::path& file, const char* name,
           const QByteArray& input, std::string* err = nullptr) {
  QProcess p;
  p.start(QStringLiteral(RELAY_RECORDER),
          {QStringLiteral("passwd"), QString::fromStdString(file.string()),
           QString::fromUtf8(name)});
  p.write(input);
  // Gives the child the end of its input once the bytes above are written; a read to the end would
  // otherwise not return.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  if (err) *err = p.readAllStandardError().toStdString();
  return p.exitCode();
}

class WebRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker_.running()) << broker_.output(); }
  TempFolder folder_;
  // Declared after folder_ because its initializer uses the folder's path; it is also destroyed
  // first, while the folder still exists.
  MosquittoBroker broker_{folder_.path()};
};

TEST_F(WebRecorderTest, TheRecordedHistoryOnThePage) {
  const auto accounts = folder_.path() / "accounts";
  // This password is replaced two lines below; the login at the end has to refuse it.
  ASSERT_EQ(Passwd(accounts, "anna", "first\n"), 0);
  ASSERT_EQ(Passwd(accounts, "boris", "b-secret\n"), 0);
  ASSERT_EQ(Passwd(accounts, "anna", "a-secret\n"), 0);  // a new password
  std::string err;
  // An empty line is refused, and the later login with "a-secret" shows that the refusal left the
  // stored password alone.
  EXPECT_EQ(Passwd(accounts, "anna", "\n", &err), 1);
  EXPECT_NE(err.find("empty password"), std::string::npos) << err;
  // A colon separates the fields of an accounts line, so a name cannot hold one. The status is 2
  // here, against 1 for the empty password.
  EXPECT_EQ(Passwd(accounts, "an:na", "x\n"), 2);
  struct stat st {};
  ASSERT_EQ(stat(accounts.c_str(), &st), 0);
  // The mask drops the file type and leaves the permission bits: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    std::ifstream in(accounts);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Both current passwords contain "secret", so one search covers them.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // rfind from position 0 can match only at the start: anna keeps the first line after her
    // password has changed.
    EXPECT_EQ(text.rfind("anna:pbkdf2-sha512:210000:", 0), 0u) << text;
    EXPECT_NE(text.find("\nboris:pbkdf2-sha512:"), std::string::npos) << text;
  }

  const int port = MosquittoBroker::FreePort();
  RecorderProcess recorder(
      WriteRecorderConfig(folder_.path(), broker_.port(),
                          (folder_.path() / "plant.sqlite").string(), "rec-web",
                          "listen=127.0.0.1:" + std::to_string(port) +
                              "\naccounts=" + accounts.string() + "\n"));
  ASSERT_TRUE(recorder.Start()) << recorder.output();
  // Waiting for this line keeps the first request from reaching a port that nobody listens on yet.
  ASSERT_TRUE(recorder.WaitFor(
      "The page: http://127.0.0.1:" + std::to_string(port) + "/"))
      << recorder.output();

  OutboxStation station(broker_.port(), "plant", "st-1", "0123456789abcdef");
  ASSERT_TRUE(station.WaitConnected());
  for (int seq = 1; seq <= 5; ++seq) station.Event(seq);

  httplib::Client http("127.0.0.1", port);
  http.set_read_timeout(10, 0);
  const QDateTime now = QDateTime::currentDateTime();
  // An hour to either side of now, in UTC. The encoding is needed because the ISO form holds
  // colons.
  const std::string day =
      "from=" +
      QUrl::toPercentEncoding(
          now.addSecs(-3600).toOffsetFromUtc(0).toString(Qt::ISODate))
          .toStdString() +
      "&to=" +
      QUrl::toPercentEncoding(
          now.addSecs(3600).toOffsetFromUtc(0).toString(Qt::ISODate))
          .toStdString();
  QJsonArray events;
  // A failed request or another status just means another try. `events` is declared outside so
  // that the last answer stays for the checks below.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto r = http.Get("/api/events?station=st-1&" + day);
        if (!r || r->status != 200) return false;
        events = QJsonDocument::fromJson(QByteArray::fromStdString(r->body))
                     .object()[u"events"]
                     .toArray();
        return events.size() == 5;
      },
      kWaitMs))
      << recorder.output();
  // Keyed by sequence number, which starts at 1, while the array starts at 0: events[0] is
  // compared with texts.at(1).
  const auto texts = station.Texts();
  for (int i = 0; i < 5; ++i) {
    const QJsonObject e = events[i].toObject();
    EXPECT_EQ(e[u"seq"].toInt(), i + 1);
    EXPECT_EQ(e[u"text"].toString().toStdString(), texts.at(i + 1));
    // At the station's own offset, as it published the time.
    EXPECT_TRUE(e[u"time"].toString().endsWith(u"+02:00"))
        << e[u"time"].toString().toStdString();
    // The input follows from the sequence number, seq % 16 + 1: event 1 is on input 2, event 5 on
    // input 6.
    EXPECT_EQ(e[u"input"].toInt(), (i + 1) % 16 + 1);
  }
  const auto csv = http.Get("/api/events?format=csv&station=st-1&" + day);
  ASSERT_TRUE(csv);
  // The header and five events.
  EXPECT_EQ(ParseCsv(csv->body).size(), 6u) << csv->body;

  // One burst: its first change is first-out, and those at the very same
  // moment (nothing tells which came first); none after.
  const auto soe = http.Get("/api/soe?" + day);
  ASSERT_TRUE(soe);
  const QJsonArray changes =
      QJsonDocument::fromJson(QByteArray::fromStdString(soe->body))
          .object()[u"events"]
          .toArray();
  ASSERT_EQ(changes.size(), 5) << soe->body;
  EXPECT_TRUE(changes[0].toObject()[u"firstOut"].toBool());
  const QString first = changes[0].toObject()[u"time"].toString();
  // Times are compared as the API prints them. If the first two events share a time and the rest
  // are later, the flags are true, true, false, false, false.
  for (int i = 1; i < 5; ++i)
    EXPECT_EQ(changes[i].toObject()[u"firstOut"].toBool(),
              changes[i].toObject()[u"time"].toString() == first)
        << i;

  // The recorder's own figures beside the stations'.
  std::string metrics;
  // The counter is polled, not read once, and `metrics` keeps the last body for the parser below.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto r = http.Get("/metrics");
        metrics = r ? r->body : "";
        return metrics.find(
                   "relay_recorder_messages_total{outcome=\"stored\"} 5") !=
               std::string::npos;
      },
      kWaitMs))
      << metrics;
  QProcess parse;
  parse.start(QStringLiteral(RECORDER_TEST_PYTHON),
              {QStringLiteral(RECORDER_TEST_SCRIPTS "/parse_metrics.py")});
  parse.write(QByteArray::fromStdString(metrics));
  parse.closeWriteChannel();
  ASSERT_TRUE(parse.waitForFinished(30000));
  const std::string parsed = parse.readAllStandardOutput().toStdString();
  ASSERT_EQ(parse.exitCode(), 0) << parse.readAllStandardError().toStdString();
  // The script prints labels without quotes and values as decimals, so "stored" with 5 becomes
  // {outcome=stored} 5.0. The two db_write samples end at the blank because their values differ
  // from run to run.
  for (const char* sample :
       {"relay_recorder_messages_total{outcome=stored} 5.0",
        "relay_recorder_bad_messages_total{reason=notJson} 0.0",
        "relay_recorder_gaps_open{} 0.0",
        "relay_recorder_db_write_seconds_bucket{le=+Inf} ",
        "relay_recorder_db_write_seconds_count{} ",
        "relay_station_up{station=st-1} 1.0",
        "relay_station_events_total{station=st-1} 5.0"})
    EXPECT_NE(parsed.find(sample), std::string::npos) << sample << '\n'
                                                      << parsed;

  // The account made above logs in with its new password only.
  EXPECT_EQ(http.Post("/api/login", R"({"name":"anna","password":"first"})",
                      "application/json")
                ->status,
            403);
  EXPECT_EQ(http.Post("/api/login", R"({"name":"anna","password":"a-secret"})",
                      "application/json")
                ->status,
            200);
  EXPECT_EQ(recorder.Stop(), 0) << recorder.output();
}

TEST_F(WebRecorderTest, HttpSettingsItCannotUseAreRefused) {
  // `lines` is added to an otherwise usable configuration; `key` is the setting that the error has
  // to name.
  struct Case {
    std::string lines;
    std::string key;
  };
  // A listen value without an address, a port above 65535, and each half of the TLS pair alone.
  // For the pair, the key named is the absent one: a certificate without its key is reported as
  // recorder/tlsKey.
  for (const Case& c : std::vector<Case>{
           {"listen=8086\n", "recorder/listen"},
           {"listen=127.0.0.1:99999\n", "recorder/listen"},
           {"listen=127.0.0.1:8086\ntlsCertificate=/x.pem\n",
            "recorder/tlsKey"},
           {"listen=127.0.0.1:8086\ntlsKey=/x.key\n",
            "recorder/tlsCertificate"},
       }) {
    const auto file = WriteRecorderConfig(
        folder_.path(), broker_.port(), (folder_.path() / "p.sqlite").string(),
        "rec-bad", c.lines);
    QProcess p;
    p.start(
        QStringLiteral(RELAY_RECORDER),
        {QStringLiteral("--config"), QString::fromStdString(file.string())});
    // A recorder that accepted the settings would keep running and fail here after 30 seconds.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 78) << c.lines;
    const std::string err = p.readAllStandardError().toStdString();
    // The colons on both sides make sure that the key stands as a field of its own in the message.
    EXPECT_NE(err.find(": " + c.key + ": "), std::string::npos)
        << c.lines << err;
  }
  // An accounts file that does not read stops the start, named.
  const auto file = WriteRecorderConfig(
      folder_.path(), broker_.port(), (folder_.path() / "p.sqlite").string(),
      "rec-bad",
      "listen=127.0.0.1:" + std::to_string(MosquittoBroker::FreePort()) +
          "\naccounts=" + (folder_.path() / "missing").string() + "\n");
  // The listen address is a usable one with a free port, so only the accounts file can stop this
  // start.
  QProcess p;
  p.start(QStringLiteral(RELAY_RECORDER),
          {QStringLiteral("--config"), QString::fromStdString(file.string())});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitCode(), 78);
  const std::string err = p.readAllStandardError().toStdString();
  EXPECT_NE(err.find("The page cannot start: "), std::string::npos) << err;
  // "missing" is the file's name here, not a description of its state.
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
}

}  // namespace
