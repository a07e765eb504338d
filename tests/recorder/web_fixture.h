// The recorder's page and API against a real broker the test starts: the
// service listening on a free loopback port, its accounts in the test's
// folder, states published with Mosquitto's own client.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "recorder/web_accounts.h"
#include "recorder/web_history.h"
#include "recorder/web_service.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_pub.h"
#include "tests/support/temp_folder.h"

// An upper bound, not a delay: qWaitFor returns as soon as its condition holds.
inline constexpr int kWebWaitMs = 15000;

inline plant::BrokerLogin LoopbackBroker(int port) {
  plant::BrokerLogin login;
  login.host = QStringLiteral("127.0.0.1");
  login.port = port;
  return login;
}

// Writes an accounts file with the given names and passwords.
inline void WriteAccounts(
    const std::filesystem::path& file,
    const std::vector<std::pair<std::string, std::string>>& accounts) {
  // The stream is closed when the function returns, so the file is complete before a service reads
  // it.
  std::ofstream out(file);
  // The count of 1000 keeps hashing quick, and since it is written into each line, checking a
  // password needs no matching setting.
  for (const auto& [name, password] : accounts)
    out << name << ':' << recorder::HashPassword(password, 1000) << '\n';
}

// A station's retained states as a station publishes them.
inline void PublishStation(int port, const std::string& id, bool online,
                           const char* line, std::uint16_t on,
                           const std::vector<std::string>& names = {}) {
  const QByteArray base = QByteArray("relay-monitor/") + id.c_str();
  // A failed ASSERT leaves only this function; the calling test goes on with whatever was
  // published so far.
  ASSERT_TRUE(MosquittoPub(port, base + "/status",
                           online ? "online" : "offline", true));
  ASSERT_TRUE(MosquittoPub(port, base + "/line", line, true));
  // Bit i of `on` is the state of topic input/(i+1): 0x0005 gives 1, 0, 1 and then zeros. Inputs
  // beyond the given names are called "in" and their number, so i = 2 becomes in3.
  for (int i = 0; i < 16; ++i) {
    const std::string name = i < static_cast<int>(names.size())
                                 ? names[i]
                                 : "in" + std::to_string(i + 1);
    // The name is put into the JSON as it is, so it must not contain quotes or backslashes.
    const std::string json = "{\"state\":" + std::to_string((on >> i) & 1) +
                             ",\"name\":\"" + name +
                             "\",\"since\":\"2026-12-31T10:00:00.000+00:00\"}";
    ASSERT_TRUE(MosquittoPub(port, base + "/input/" + QByteArray::number(i + 1),
                             QByteArray::fromStdString(json), true));
  }
}

// A day of events, as the recorder's database would answer.
class DayOfEvents : public recorder::HistorySource {
 public:
  // Rows are returned in the order they were added and are not sorted, so a test has to add them
  // by time.
  std::vector<recorder::EventRow> rows;
  // The query of the latest call, for tests to inspect; Soe goes through Events and overwrites it
  // too.
  recorder::EventQuery last;

  std::optional<std::vector<recorder::EventRow>> Events(
      const recorder::EventQuery& q, std::string&) override {
    last = q;
    std::vector<recorder::EventRow> out;
    // An empty station matches all rows. The range includes its start and excludes its end, so
    // adjoining ranges never return a row twice.
    for (const auto& r : rows)
      if ((q.station.empty() || r.station == q.station) &&
          r.timeMs >= q.fromMs && r.timeMs < q.toMs)
        out.push_back(r);
    // An offset at or past the end is an empty page, not a failure. The check also keeps the erase
    // below within the vector.
    if (q.offset >= static_cast<std::int64_t>(out.size()))
      return std::vector<recorder::EventRow>{};
    // The offset is applied before the limit: of five rows, offset 4 and limit 2 leave one.
    out.erase(out.begin(), out.begin() + q.offset);
    if (static_cast<int>(out.size()) > q.limit)
      out.resize(static_cast<std::size_t>(q.limit));
    return out;
  }
  std::optional<std::vector<recorder::EventRow>> Soe(
      std::int64_t from, std::int64_t to, int limit,
      std::string& problem) override {
    recorder::EventQuery q;
    q.fromMs = from;
    q.toMs = to;
    q.limit = limit;
    return Events(q, problem);
  }
};

class WebFixture : public ::testing::Test {
 protected:
  // The order of the members matters: broker_ needs the folder's path when it is constructed. On
  // destruction the service goes first, then the broker, then the folder both were using.
  TempFolder folder_;
  MosquittoBroker broker_{folder_.path()};
  std::unique_ptr<recorder::WebService> service_;

  void SetUp() override { ASSERT_TRUE(broker_.running()) << broker_.output(); }

  // Starts the service; `host` 0.0.0.0 makes it reachable from elsewhere.
  void StartService(recorder::HistorySource* history = nullptr,
                    const std::string& host = "127.0.0.1",
                    recorder::HttpListen listen = {}) {
    WriteAccounts(folder_.path() / "accounts", {{"anna", "secret-a"}});
    recorder::WebSettings settings;
    // Host and port of the given `listen` are overwritten here; only its other fields, such as the
    // number of streams, take effect. Port 0 picks a free port, which the tests learn from
    // service_->Port().
    listen.host = host;
    listen.port = 0;
    settings.listen = listen;
    settings.broker = LoopbackBroker(broker_.port());
    settings.accountsFile =
        QString::fromStdString((folder_.path() / "accounts").string());
    service_ = std::make_unique<recorder::WebService>(settings);
    // Set before Start, so the first request already finds the history.
    service_->SetHistory(history);
    std::string problem;
    ASSERT_TRUE(service_->Start(problem)) << problem;
    // The broker is reached once /healthz says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Get("/healthz").status == 200; },
                                kWebWaitMs));
  }

  // A request that got no answer is a Reply with status 0 and an empty body, so tests can compare
  // it like any other.
  struct Reply {
    int status = 0;
    std::string body;
    httplib::Headers headers;
    std::string Header(const char* name) const {
      // A missing header gives an empty string, and of a repeated one only one value is returned.
      const auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
  };

  Reply Get(const std::string& path, const httplib::Headers& headers = {}) {
    // Each request has a client and connection of its own, so no cookie or open connection carries
    // over to the next one.
    httplib::Client client("127.0.0.1", service_->Port());
    client.set_read_timeout(10, 0);
    const auto r = client.Get(path, headers);
    if (!r) return {};
    return {r->status, r->body, r->headers};
  }
  Reply Post(const std::string& path, const std::string& body,
             const httplib::Headers& headers = {},
             const char* type = "application/json") {
    httplib::Client client("127.0.0.1", service_->Port());
    client.set_read_timeout(10, 0);
    const auto r = client.Post(path, headers, body, type);
    if (!r) return {};
    return {r->status, r->body, r->headers};
  }

  // Waits until `path` answers with a body holding `text`.
  bool WaitFor(const std::string& path, const std::string& text) {
    // A failed request has an empty body and is simply tried again. An empty `text` would match at
    // once, even then.
    return QTest::qWaitFor(
        [&] { return Get(path).body.find(text) != std::string::npos; },
        kWebWaitMs);
  }
};
