// The API against a real broker: stations and alarms from retained states,
// the errors of every query, the live stream and its resumption, logging
// in and acknowledging, TLS, the headers of every answer, /metrics as
// Prometheus reads it.
#include "recorder/web_api.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <atomic>
#include <mutex>
#include <thread>

#include "tests/recorder/web_fixture.h"
#include "tests/support/mosquitto_sub.h"
#include "tests/support/test_certificates.h"

namespace {

// A body that is not JSON gives a null document, whose array() and object() are empty, so a failed
// request shows up as a size or value that does not match.
QJsonDocument Json(const std::string& body) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(body));
}

class WebApiTest : public WebFixture {};

TEST_F(WebApiTest, StationsComeFromTheRetainedStatesAndFollowChanges) {
  // 0x0005 has bits 0 and 2 set, so inputs 1 and 3 are on and input 2 is off. The two names go to
  // inputs 1 and 2; the rest are called in3 to in16.
  PublishStation(broker_.port(), "north", true, "ok", 0x0005,
                 {"NDP2", "N1IP1"});
  PublishStation(broker_.port(), "south", false, "lost: cable", 0);
  StartService();
  ASSERT_TRUE(WaitFor("/api/stations", "\"south\""));
  // Each state is a retained message of its own, so a station can be listed before its inputs have
  // their names. The wait therefore asks for both stations and for the name of input 2.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Json(Get("/api/stations").body).array().size() == 2 &&
               Get("/api/stations/north").body.find("N1IP1") !=
                   std::string::npos;
      },
      kWebWaitMs));
  const Reply list = Get("/api/stations");
  EXPECT_EQ(list.Header("Content-Type"), "application/json; charset=utf-8");
  const QJsonObject north = Json(Get("/api/stations/north").body).object();
  EXPECT_EQ(north[u"status"].toString(), u"online");
  EXPECT_EQ(north[u"line"].toString(), u"ok");
  const QJsonArray inputs = north[u"inputs"].toArray();
  ASSERT_EQ(inputs.size(), 16);
  EXPECT_EQ(inputs[0].toObject()[u"name"].toString(), u"NDP2");
  EXPECT_EQ(inputs[0].toObject()[u"state"].toInt(), 1);
  EXPECT_EQ(inputs[1].toObject()[u"state"].toInt(), 0);
  EXPECT_EQ(inputs[2].toObject()[u"state"].toInt(), 1);
  // The array counts from 0 and n from 1, so index 15 holds input 16.
  EXPECT_EQ(inputs[15].toObject()[u"n"].toInt(), 16);

  // The offline station is an active alarm, high, unacknowledged.
  const QJsonArray alarms = Json(Get("/api/alarms").body).array();
  ASSERT_EQ(alarms.size(), 1) << Get("/api/alarms").body;
  EXPECT_EQ(alarms[0].toObject()[u"station"].toString(), u"south");
  EXPECT_EQ(alarms[0].toObject()[u"condition"].toString(), u"offline");
  EXPECT_EQ(alarms[0].toObject()[u"priority"].toString(), u"high");
  EXPECT_EQ(alarms[0].toObject()[u"state"].toString(), u"unacknowledged");

  // Topic input/2 is index 1 of the array, which was 0 above because bit 1 of 0x0005 is clear. The
  // change to 1 can therefore come only from this message.
  ASSERT_TRUE(MosquittoPub(broker_.port(), "relay-monitor/north/input/2",
                           "{\"state\":1,\"name\":\"N1IP1\",\"since\":\"x\"}",
                           true));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return Json(Get("/api/stations/north").body)
                   .object()[u"inputs"]
                   .toArray()[1]
                   .toObject()[u"state"]
                   .toInt() == 1;
      },
      kWebWaitMs));
  EXPECT_EQ(Get("/api/stations/nowhere").status, 404);
}

TEST_F(WebApiTest, EveryAnswerCarriesTheSecurityHeaders) {
  StartService();
  // The paths mix files, API answers and errors, since an error answer must carry the headers as
  // well.
  for (const char* path :
       {"/", "/app.js", "/app.css", "/texts.js", "/icon.svg", "/api/stations",
        "/api/alarms", "/metrics", "/healthz", "/nothing/here",
        "/api/events?from=bad"}) {
    const Reply r = Get(path);
    // Status 0 means that no answer came at all, which the header checks alone would not tell from
    // an answer without headers.
    EXPECT_NE(r.status, 0) << path;
    const std::string csp = r.Header("Content-Security-Policy");
    EXPECT_NE(csp.find("script-src 'self'"), std::string::npos) << path;
    // 'unsafe-inline' would allow inline scripts again in spite of script-src 'self', so it must
    // appear nowhere in the policy.
    EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos) << path;
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos) << path;
    EXPECT_EQ(r.Header("X-Content-Type-Options"), "nosniff") << path;
  }
  EXPECT_EQ(Get("/nothing/here").status, 404);
  const Reply page = Get("/");
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  // No inline script: every script comes from a file of the recorder.
  EXPECT_EQ(page.body.find("<script>"), std::string::npos);
  EXPECT_NE(page.body.find("<script src=\"/app.js\""), std::string::npos);
  EXPECT_EQ(Get("/app.js").Header("Content-Type"),
            "text/javascript; charset=utf-8");
}

TEST_F(WebApiTest, ThePageTakesItsLanguageFromTheBrowser) {
  StartService();
  // Weights decide, not the order: in "en;q=0.2, lv;q=0.8" the second wins. Languages the page
  // does not have are passed over, so "de-DE,ru;q=0.7,en;q=0.5" gives ru, and "fr, de" falls back
  // to en. "lvx" must not be taken for lv just because it begins with the same letters.
  for (const auto& [accept, lang] :
       std::vector<std::pair<std::string, std::string>>{
           {"", "en"},
           {"lv-LV,lv;q=0.9,en;q=0.8", "lv"},
           {"de-DE,ru;q=0.7,en;q=0.5", "ru"},
           {"en-US,en;q=0.9,ru;q=0.8", "en"},
           {"fr, de", "en"},
           {"en;q=0.2, lv;q=0.8", "lv"},
           {"lvx, ru", "ru"},
       }) {
    // The choice is tested directly and then through the page, which also shows that the header
    // reaches it and that the result is written into the html tag.
    EXPECT_EQ(recorder::PageLanguage(accept), lang) << accept;
    const Reply r = Get("/", {{"Accept-Language", accept}});
    EXPECT_NE(r.body.find("<html lang=\"" + lang + "\""), std::string::npos)
        << accept;
  }
}

TEST_F(WebApiTest, EventQueriesAreCheckedAndBounded) {
  PublishStation(broker_.port(), "north", true, "ok", 0);
  DayOfEvents history;
  const std::int64_t at =
      *recorder::ParseQueryTime("2026-12-30T08:00:00+00:00");
  // The five events lie one second apart from 08:00:00. The third text holds quotes and a comma
  // for the CSV check, and only the first event is flagged for the firstOut check.
  for (int i = 0; i < 5; ++i)
    history.rows.push_back(
        {"north", "r1", i + 1, at + i * 1000,
         "2026-12-30T08:00:0" + std::to_string(i) + "+00:00", "change",
         i == 2 ? "NDP2  Connect.  \"quoted\", too" : "NDP2  Disconnect.", 1,
         i % 2, i == 0});
  StartService(&history);
  // A station filter is accepted only for a station the service knows, so without this wait the
  // last case below could get 404 instead of 200.
  ASSERT_TRUE(WaitFor("/api/stations", "north"));

  struct Case {
    std::string query;
    int status;
    std::string error;
  };
  // A plain + in a query string is read as a space, so the zone offset is sent as %2B.
  const std::string day =
      "from=2026-12-30T00:00:00%2B00:00&to=2026-12-31T00:00:00%2B00:00";
  // The first four cases break the range itself; the fourth spans 363 days. The others add one
  // parameter to a valid range of one day, so the answer depends on that parameter alone.
  for (const Case& c : std::vector<Case>{
           {"from=yesterday", 400, "from is not an ISO 8601 time"},
           {"to=2026-13-01T00:00", 400, "to is not an ISO 8601 time"},
           {"from=2026-12-31T00:00&to=2026-12-30T00:00", 400,
            "from is not before to"},
           {"from=2026-01-01T00:00&to=2026-12-30T00:00", 400,
            "the range is longer than 31 days"},
           {day + "&limit=0", 400, "limit must be a number from 1 to 1000"},
           {day + "&limit=1001", 400, "limit must be a number from 1 to 1000"},
           {day + "&limit=ten", 400, "limit must be a number from 1 to 1000"},
           {day + "&offset=-1", 400,
            "offset must be a number from 0 to 10000000"},
           {day + "&format=xml", 400, "format is json or csv"},
           {day + "&station=nowhere", 404, "no station of that id"},
           {day + "&station=north", 200, ""},
       }) {
    const Reply r = Get("/api/events?" + c.query);
    EXPECT_EQ(r.status, c.status) << c.query << ' ' << r.body;
    // The case that succeeds has no error text and is checked by its status only.
    if (!c.error.empty()) {
      EXPECT_EQ(Json(r.body).object()[u"error"].toString().toStdString(),
                c.error)
          << c.query;
    }
  }

  // Paged: two at a time, the next offset until the last page.
  QJsonObject page = Json(Get("/api/events?" + day + "&limit=2").body).object();
  EXPECT_EQ(page[u"events"].toArray().size(), 2);
  // Two rows from offset 0 make 2 the offset of the next page.
  EXPECT_EQ(page[u"next"].toInt(), 2);
  // The source keeps the query it was given, so this checks that the time from the URL reached it
  // as the right number of milliseconds.
  EXPECT_EQ(history.last.fromMs,
            *recorder::ParseQueryTime("2026-12-30T00:00:00+00:00"));
  page = Json(Get("/api/events?" + day + "&limit=2&offset=4").body).object();
  // Offset 4 leaves one of the five rows, and with nothing after it next is null rather than a
  // number.
  EXPECT_EQ(page[u"events"].toArray().size(), 1);
  EXPECT_TRUE(page[u"next"].isNull());
  const QJsonObject first = Json(Get("/api/events?" + day).body)
                                .object()[u"events"]
                                .toArray()[0]
                                .toObject();
  EXPECT_EQ(first[u"station"].toString(), u"north");
  EXPECT_EQ(first[u"seq"].toInt(), 1);
  EXPECT_EQ(first[u"time"].toString(), u"2026-12-30T08:00:00+00:00");
  EXPECT_EQ(first[u"input"].toInt(), 1);

  // CSV: a header naming the columns, fields quoted where they must be.
  const Reply csv = Get("/api/events?" + day + "&format=csv&limit=3");
  EXPECT_EQ(csv.Header("Content-Type"), "text/csv; charset=utf-8");
  // The CSV body has no place for the next offset, so it travels in a header: three rows from
  // offset 0 give 3.
  EXPECT_EQ(csv.Header("X-Next-Offset"), "3");
  EXPECT_EQ(csv.body.substr(0, csv.body.find("\r\n")),
            "station,run,seq,time,kind,text");
  // A field with a comma or a quote is enclosed in quotes, and each quote inside it is doubled.
  // The limit of 3 just includes this third event.
  EXPECT_NE(csv.body.find(",\"NDP2  Connect.  \"\"quoted\"\", too\"\r\n"),
            std::string::npos)
      << csv.body;

  // The sequence of events marks the first out.
  const QJsonArray soe = Json(Get("/api/"
                                  "soe?from=2026-12-30T08:00:00%2B00:00&to="
                                  "2026-12-30T09:00:00%2B00:00")
                                  .body)
                             .object()[u"events"]
                             .toArray();
  // The hour from 08:00 to 09:00 holds all five events.
  ASSERT_EQ(soe.size(), 5);
  EXPECT_TRUE(soe[0].toObject()[u"firstOut"].toBool());
  EXPECT_FALSE(soe[1].toObject()[u"firstOut"].toBool());
  EXPECT_EQ(Get("/api/soe?from=2026-12-30T08:00&to=2026-12-30T07:00").status,
            400);
}

TEST_F(WebApiTest, WithoutADatabaseHistoryIsUnavailableNotEmpty) {
  StartService();
  const Reply r = Get("/api/events?from=2026-12-30T00:00&to=2026-12-31T00:00");
  // The request is valid and no history source was set, so 503 tells "cannot know" apart from an
  // empty list, which would mean that nothing happened.
  EXPECT_EQ(r.status, 503);
  // This request names no range and is still answered with 503.
  EXPECT_EQ(Get("/api/soe").status, 503);
}

// Reads a live stream on a thread of its own until the service ends it.
class StreamReader {
 public:
  StreamReader(int port, httplib::Headers headers = {})
      : client_("127.0.0.1", port) {
    // A stream may stay quiet between items, so the timeout is much longer than the 10 seconds of
    // the fixture's plain requests.
    client_.set_read_timeout(60, 0);
    // The thread starts in the constructor's body because it uses mutex_, text_ and stop_, which
    // are declared after thread_ and so do not exist yet while thread_ is being initialized. The
    // headers are captured by value, as the parameter is gone once the constructor returns.
    thread_ = std::thread([this, headers] {
      client_.Get("/api/stream", headers,
                  [this](const char* data, std::size_t n) {
                    // This runs on the reader's thread while the test reads the same text through
                    // Text().
                    const std::lock_guard lock(mutex_);
                    text_.append(data, n);
                    // Returning false makes the client give up the request, but only when data
                    // arrives; a quiet stream is ended by client_.stop() in the destructor.
                    return !stop_;
                  });
    });
  }
  // The order matters: stop_ makes the receiver refuse further data, stop() breaks off a read that
  // is waiting, and only then can join() return soon. The join has to come before the members are
  // destroyed, since the thread still uses them and destroying a joinable std::thread ends the
  // program.
  ~StreamReader() {
    stop_ = true;
    client_.stop();
    if (thread_.joinable()) thread_.join();
  }
  // Returns a copy, so callers can search it without holding the lock.
  std::string Text() const {
    const std::lock_guard lock(mutex_);
    return text_;
  }
  // qWaitFor keeps this thread's Qt events running between checks, and everything received since
  // the start is searched, so text that came before the call counts too.
  bool WaitFor(const std::string& what) const {
    return QTest::qWaitFor(
        [&] { return Text().find(what) != std::string::npos; }, kWebWaitMs);
  }
  // The id of the last item received.
  std::string LastId() const {
    // Searches backwards for an id at the start of a line: "id: 5-1\n...\nid: 5-2\n" gives "5-2".
    // The very first id has no line break before it, which is why the fallback skips 4 characters
    // instead of 5. At least one item with an id must have arrived before this is called.
    const std::string t = Text();
    const std::size_t at = t.rfind("\nid: ");
    const std::size_t from =
        at == std::string::npos ? t.find("id: ") + 4 : at + 5;
    return t.substr(from, t.find('\n', from) - from);
  }

 private:
  httplib::Client client_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string text_;
  std::atomic<bool> stop_{false};
};

TEST_F(WebApiTest, TheStreamStartsWithTheWholePlantAndResumesWhereItStopped) {
  PublishStation(broker_.port(), "north", true, "ok", 0);
  StartService();
  ASSERT_TRUE(WaitFor("/api/stations", "north"));
  // Declared outside the block because the id has to outlive the first reader.
  std::string last;
  {
    // The block ends this reader at its closing brace, so the changes after it happen while nobody
    // is reading.
    StreamReader stream(service_->Port());
    // The match includes the opening of a first station, so an empty snapshot does not pass.
    ASSERT_TRUE(stream.WaitFor("event: snapshot\ndata: {\"stations\":[{"));
    EXPECT_NE(stream.Text().find("retry: "), std::string::npos);
    ASSERT_TRUE(MosquittoPub(
        broker_.port(), "relay-monitor/north/event",
        "{\"id\":\"r1:1\",\"seq\":1,\"kind\":\"change\","
        "\"time\":\"2026-12-31T10:00:00+00:00\",\"text\":"
        "\"in1  Connect.\",\"language\":\"en\",\"input\":1,\"state\":1}"));
    ASSERT_TRUE(stream.WaitFor("event: event\ndata: {"));
    EXPECT_NE(stream.Text().find("\"text\":\"in1  Connect.\""),
              std::string::npos);
    last = stream.LastId();
    // The stream ends here: the reader stops at the next item.
    ASSERT_TRUE(
        MosquittoPub(broker_.port(), "relay-monitor/north/line", "idle", true));
    // The id is taken only after the idle line has arrived. An earlier id would make the resumed
    // stream send that change again, and the check below would fail.
    ASSERT_TRUE(stream.WaitFor("\"line\":\"idle\""));
    last = stream.LastId();
  }
  // Missed while away: a station going offline.
  ASSERT_TRUE(MosquittoPub(broker_.port(), "relay-monitor/north/status",
                           "offline", true));
  // The service must have taken in the change before the reader returns. Otherwise it could arrive
  // as a live item and would say nothing about resuming.
  ASSERT_TRUE(WaitFor("/api/stations/north", "\"offline\""));
  {
    // Last-Event-ID is the header a browser's EventSource sends by itself when it reconnects.
    StreamReader resumed(service_->Port(), {{"Last-Event-ID", last}});
    ASSERT_TRUE(resumed.WaitFor("\"status\":\"offline\""));
    // Resumed: no snapshot, only what came after the id.
    EXPECT_EQ(resumed.Text().find("event: snapshot"), std::string::npos)
        << resumed.Text();
    // The item with the idle line was the last one seen, so it must not come again. The match
    // relies on Qt writing the keys of an object in alphabetical order.
    EXPECT_EQ(resumed.Text().find("\"line\":\"idle\",\"lineReason\":\"\","
                                  "\"live\":false,\"status\":\"online\""),
              std::string::npos);
    // After the missed items the same connection has to go on with live ones.
    ASSERT_TRUE(MosquittoPub(broker_.port(), "relay-monitor/north/status",
                             "online", true));
    ASSERT_TRUE(resumed.WaitFor("\"status\":\"online\""));
  }
  // An id of another run of the recorder starts with the whole plant.
  StreamReader stranger(service_->Port(), {{"Last-Event-ID", "12345-7"}});
  EXPECT_TRUE(stranger.WaitFor("event: snapshot"));
  // The snapshot above still had the line as idle, so "ok" can only come from a live item after
  // it.
  ASSERT_TRUE(
      MosquittoPub(broker_.port(), "relay-monitor/north/line", "ok", true));
  EXPECT_TRUE(stranger.WaitFor("\"line\":\"ok\""));
}

TEST_F(WebApiTest, StreamsBeyondTheirNumberAreRefused) {
  recorder::HttpListen listen;
  // Two places are enough to fill the limit with two readers and have the third request refused.
  listen.streams = 2;
  StartService(nullptr, "127.0.0.1", listen);
  StreamReader a(service_->Port());
  StreamReader b(service_->Port());
  // The readers connect on their own threads. Without waiting for both snapshots, the third
  // request could take a place before one of them.
  ASSERT_TRUE(a.WaitFor("event: snapshot"));
  ASSERT_TRUE(b.WaitFor("event: snapshot"));
  const Reply third = Get("/api/stream");
  EXPECT_EQ(third.status, 503);
  // Plain requests still have their workers.
  EXPECT_EQ(Get("/api/stations").status, 200);
}

// Keeps the name=value part, which is what a browser sends back: "s=1; HttpOnly" gives "s=1".
// Without a semicolon the whole text is returned.
std::string CookieOf(const std::string& setCookie) {
  return setCookie.substr(0, setCookie.find(';'));
}

TEST_F(WebApiTest, OnlyALoggedInPageWithItsTokenAcknowledges) {
  // The offline station supplies the alarm that is acknowledged below.
  PublishStation(broker_.port(), "south", false, "idle", 0);
  StartService();
  ASSERT_TRUE(WaitFor("/api/alarms", "south"));
  const std::string ack =
      R"({"station":"south","condition":"offline","note":"crew sent"})";
  EXPECT_EQ(Post("/api/alarms/acknowledge", ack).status, 403);
  EXPECT_EQ(Post("/api/login", R"({"name":"anna","password":"wrong"})").status,
            403);
  // An unknown name gets the same status as a wrong password, so the status does not tell which
  // names exist.
  EXPECT_EQ(
      Post("/api/login", R"({"name":"nobody","password":"secret-a"})").status,
      403);
  // Name and password are right here, so the refusal is for the content type. A form on another
  // site can send this type without asking first, which it cannot do with JSON.
  EXPECT_EQ(Post("/api/login", "name=anna&password=secret-a", {},
                 "application/x-www-form-urlencoded")
                .status,
            415);
  const Reply login =
      Post("/api/login", R"({"name":"anna","password":"secret-a"})");
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string setCookie = login.Header("Set-Cookie");
  EXPECT_NE(setCookie.find("; HttpOnly"), std::string::npos);
  EXPECT_NE(setCookie.find("; SameSite=Strict"), std::string::npos);
  EXPECT_EQ(setCookie.find("Secure"), std::string::npos);  // plain HTTP here
  const std::string cookie = CookieOf(setCookie);
  // The token comes in the body, so the page's script has to read it and send it back as a header;
  // the browser does not attach it by itself as it does the cookie.
  const std::string csrf =
      Json(login.body).object()[u"csrf"].toString().toStdString();
  ASSERT_EQ(csrf.size(), 64u);

  const QJsonObject session =
      Json(Get("/api/session", {{"Cookie", cookie}}).body).object();
  EXPECT_EQ(session[u"user"].toString(), u"anna");
  // The session hands out the token from the login, not a new one, so a reloaded page can go on
  // making changes.
  EXPECT_EQ(session[u"csrf"].toString().toStdString(), csrf);

  // The cookie alone, as a cross-site form would send it, is not enough.
  EXPECT_EQ(Post("/api/alarms/acknowledge", ack, {{"Cookie", cookie}}).status,
            403);
  // This token has the right length of 64 and the wrong content.
  EXPECT_EQ(Post("/api/alarms/acknowledge", ack,
                 {{"Cookie", cookie}, {"X-CSRF-Token", std::string(64, '0')}})
                .status,
            403);
  const httplib::Headers authorized = {{"Cookie", cookie},
                                       {"X-CSRF-Token", csrf}};
  // From here cookie and token are both right, so the refusals concern the content: a station that
  // is not known is 404, a malformed value is 400.
  EXPECT_EQ(Post("/api/alarms/acknowledge",
                 R"({"station":"nowhere","condition":"offline"})", authorized)
                .status,
            404);
  // The condition becomes the last level of the topic relay-monitor/south/alarm/offline; a slash
  // in it would add a level.
  EXPECT_EQ(Post("/api/alarms/acknowledge",
                 R"({"station":"south","condition":"a/b"})", authorized)
                .status,
            400);
  // Shelving has to last for some time, so zero minutes is refused although station and condition
  // are right.
  EXPECT_EQ(Post("/api/alarms/shelve",
                 R"({"station":"south","condition":"offline","minutes":0})",
                 authorized)
                .status,
            400);

  const Reply done = Post("/api/alarms/acknowledge", ack, authorized);
  ASSERT_EQ(done.status, 200) << done.body;
  // Retained on the broker, so every plant view, even one started later,
  // shows who and why. The reply may come before the broker has it: a
  // subscriber that starts once another has received it gets it retained.
  MosquittoSub first(broker_.port(), "relay-monitor/south/alarm/#");
  ASSERT_TRUE(first.WaitForCount("relay-monitor/south/alarm/offline", 1));
  MosquittoSub sub(broker_.port(), "relay-monitor/south/alarm/#");
  ASSERT_TRUE(sub.WaitForCount("relay-monitor/south/alarm/offline", 1));
  EXPECT_TRUE(sub.On("relay-monitor/south/alarm/offline")[0].retained);
  const QJsonObject published =
      QJsonDocument::fromJson(
          sub.On("relay-monitor/south/alarm/offline")[0].payload)
          .object();
  EXPECT_EQ(published[u"state"].toString(), u"acknowledged");
  EXPECT_EQ(published[u"who"].toString(), u"anna");
  EXPECT_EQ(published[u"note"].toString(), u"crew sent");
  // The moment is not known in advance, so the test only asks that the time can be parsed.
  EXPECT_TRUE(
      recorder::ParseQueryTime(published[u"time"].toString().toStdString()));
  // The page's own alarm list follows the retained state.
  EXPECT_TRUE(WaitFor("/api/alarms", "\"who\":\"anna\""));

  EXPECT_EQ(Post("/api/logout", "{}", authorized).status, 200);
  // The same cookie and token as before are sent, which shows that logging out ends the session in
  // the service and does not just drop the cookie.
  EXPECT_EQ(Post("/api/alarms/acknowledge", ack, authorized).status, 403);
}

TEST_F(WebApiTest, AListenerOthersCanReachRefusesLoginsWithoutTls) {
  StartService(nullptr, "0.0.0.0");
  const Reply login =
      Post("/api/login", R"({"name":"anna","password":"secret-a"})");
  EXPECT_EQ(login.status, 403);
  EXPECT_NE(login.body.find("TLS"), std::string::npos);
  // The session can be asked for without a login, and its answer says that changes are not allowed
  // here.
  EXPECT_FALSE(
      Json(Get("/api/session").body).object()[u"changesAllowed"].toBool());
  // Reading stays open.
  EXPECT_EQ(Get("/api/stations").status, 200);
}

TEST_F(WebApiTest, UnderTlsTheCookieIsSecure) {
  // This test builds its service by hand because StartService waits for /healthz through the
  // fixture's Get, which speaks plain HTTP only.
  MakeCertificates(folder_.path());
  recorder::HttpListen listen;
  listen.tlsCertificate = (folder_.path() / "server.pem").string();
  listen.tlsKey = (folder_.path() / "server.key").string();
  WriteAccounts(folder_.path() / "accounts", {{"anna", "secret-a"}});
  recorder::WebSettings settings;
  // The same address refuses logins without TLS in the test above, so the 200 below depends on the
  // certificate.
  listen.host = "0.0.0.0";
  settings.listen = listen;
  settings.broker = LoopbackBroker(broker_.port());
  settings.accountsFile =
      QString::fromStdString((folder_.path() / "accounts").string());
  recorder::WebService service(settings);
  std::string problem;
  ASSERT_TRUE(service.Start(problem)) << problem;
  EXPECT_EQ(service.Url().rfind("https://", 0), 0u);
  httplib::SSLClient client("127.0.0.1", service.Port());
  // The server's certificate is checked against the test's own authority; without this file the
  // verification switched on below would reject it.
  client.set_ca_cert_path((folder_.path() / "ca.pem").c_str());
  client.enable_server_certificate_verification(true);
  const auto r =
      client.Post("/api/login", R"({"name":"anna","password":"secret-a"})",
                  "application/json");
  ASSERT_TRUE(r) << httplib::to_string(r.error());
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->get_header_value("Set-Cookie").find("; Secure"),
            std::string::npos);
  // A plain client gets nothing from a TLS listener.
  httplib::Client plain("127.0.0.1", service.Port());
  // The plain request is never a valid handshake, so the short timeout keeps the test from hanging
  // should the listener just wait.
  plain.set_read_timeout(5, 0);
  EXPECT_FALSE(plain.Get("/api/stations"));
}

TEST_F(WebApiTest, ABadCertificateOrATakenPortIsAProblemAtStart) {
  recorder::WebSettings settings;
  settings.listen.host = "127.0.0.1";
  settings.listen.tlsCertificate = (folder_.path() / "missing.pem").string();
  settings.listen.tlsKey = (folder_.path() / "missing.key").string();
  settings.broker = LoopbackBroker(broker_.port());
  std::string problem;
  // Each of the three cases spoils a single setting and expects the problem to name it: the
  // certificate file, the port, then the accounts file.
  EXPECT_FALSE(recorder::WebService(settings).Start(problem));
  EXPECT_NE(problem.find("missing.pem"), std::string::npos) << problem;

  // Clears the certificate paths, so the next failure can come only from the port.
  settings.listen = {};
  settings.listen.host = "127.0.0.1";
  // The broker is listening on this port, so it is certain to be taken.
  settings.listen.port = broker_.port();
  problem.clear();
  EXPECT_FALSE(recorder::WebService(settings).Start(problem));
  EXPECT_NE(problem.find("cannot listen"), std::string::npos) << problem;

  // Port 0 lets the system pick a free one, which leaves the missing accounts file as the only
  // thing wrong.
  settings.listen.port = 0;
  settings.accountsFile =
      QString::fromStdString((folder_.path() / "none").string());
  problem.clear();
  EXPECT_FALSE(recorder::WebService(settings).Start(problem));
  EXPECT_NE(problem.find("none"), std::string::npos) << problem;
}

TEST(WebListen, ListenAddressesParse) {
  // The brackets around an IPv6 address are not part of the host: "[::1]:80" gives "::1". 65535 is
  // the highest port there is.
  for (const auto& [text, host, port] :
       std::vector<std::tuple<std::string, std::string, int>>{
           {"127.0.0.1:8086", "127.0.0.1", 8086},
           {"[::1]:80", "::1", 80},
           {"0.0.0.0:65535", "0.0.0.0", 65535}}) {
    std::string problem;
    const auto l = recorder::ParseListen(text, problem);
    ASSERT_TRUE(l) << text << ": " << problem;
    EXPECT_EQ(l->host, host);
    EXPECT_EQ(l->port, port);
  }
  // "::1:80" is refused because without brackets the port cannot be told from the address. Port 0
  // is refused in a written address, although the settings accept it, and 65536 is one above the
  // range.
  for (const char* bad : {"8086", ":8086", "host:", "host:0", "host:65536",
                          "::1:80", "[::1:80", "h:80x"}) {
    std::string problem;
    EXPECT_FALSE(recorder::ParseListen(bad, problem)) << bad;
  }
  EXPECT_TRUE(recorder::IsLoopbackAddress("127.0.0.1"));
  EXPECT_TRUE(recorder::IsLoopbackAddress("::1"));
  EXPECT_FALSE(recorder::IsLoopbackAddress("0.0.0.0"));
  EXPECT_FALSE(recorder::IsLoopbackAddress("192.168.1.5"));
}

TEST_F(WebApiTest, BodiesOverTheBoundAreRefused) {
  StartService();
  // The 65536 characters are not JSON either, so 413 shows that the size is judged before the
  // content.
  const Reply r = Post("/api/login", std::string(64 * 1024, 'x'));
  EXPECT_EQ(r.status, 413);
}

TEST_F(WebApiTest, MetricsParseAsPrometheusText) {
  PublishStation(broker_.port(), "north", true, "ok", 0x0001);
  // The id holds a quote and a backslash, which must be escaped inside a label value. The parser
  // undoes the escaping, so the plain id is expected below.
  PublishStation(broker_.port(), "we\"ird\\id", false, "lost", 0);
  StartService();
  ASSERT_TRUE(WaitFor("/metrics", "relay_station_up{station=\"north\"}"));
  // An event delivered twice (a replay) counts once.
  for (const char* seq : {"1", "1", "2"})
    ASSERT_TRUE(MosquittoPub(
        broker_.port(), "relay-monitor/north/event",
        QByteArray("{\"id\":\"r1:") + seq + "\",\"seq\":" + seq +
            ",\"kind\":\"runStart\",\"time\":\"2026-12-31T10:00:00+00:00\","
            "\"text\":\"x\",\"language\":\"en\"}"));
  // No station topic has this name, so it has to be counted as a bad message with the reason
  // "topic".
  ASSERT_TRUE(MosquittoPub(broker_.port(), "relay-monitor/north/bogus", "x"));
  // The three deliveries carry the ids r1:1, r1:1 and r1:2, which makes two events.
  ASSERT_TRUE(
      WaitFor("/metrics", "relay_station_events_total{station=\"north\"} 2"));
  ASSERT_TRUE(WaitFor(
      "/metrics", "relay_recorder_web_bad_messages_total{reason=\"topic\"} 1"));
  const Reply m = Get("/metrics");
  EXPECT_EQ(m.Header("Content-Type"),
            "text/plain; version=0.0.4; charset=utf-8");
  // The text goes through a separate Python script, so the format is judged by a parser that
  // shares no code with the service.
  QProcess parse;
  parse.start(QStringLiteral(RECORDER_TEST_PYTHON),
              {QStringLiteral(RECORDER_TEST_SCRIPTS "/parse_metrics.py")});
  ASSERT_TRUE(parse.waitForStarted());
  parse.write(QByteArray::fromStdString(m.body));
  // Closing the channel gives the script its end of input; without it a script that reads to the
  // end would wait until the timeout.
  parse.closeWriteChannel();
  ASSERT_TRUE(parse.waitForFinished(30000));
  const std::string out = parse.readAllStandardOutput().toStdString();
  ASSERT_EQ(parse.exitCode(), 0)
      << parse.readAllStandardError().toStdString() << m.body;
  // These are lines as the script prints them, with unquoted labels and values as floats. 0x0001
  // turns on input 1 only. The line break added in the search keeps "1.0" from matching the start
  // of a longer number.
  for (const char* sample : {
           "relay_station_up{station=north} 1.0",
           "relay_station_up{station=we\"ird\\id} 0.0",
           "relay_station_line_ok{station=north} 1.0",
           "relay_station_input_state{input=1,station=north} 1.0",
           "relay_station_input_state{input=2,station=north} 0.0",
           "relay_station_events_total{station=north} 2.0",
           "relay_recorder_web_bad_messages_total{reason=topic} 1.0",
       })
    EXPECT_NE(out.find(std::string(sample) + '\n'), std::string::npos)
        << sample << '\n'
        << out;
  // Only the first digit is compared: 2026-12-31T10:00:00+00:00 is 1798711200 seconds after the
  // start of 1970.
  EXPECT_NE(
      out.find("relay_station_last_event_timestamp_seconds{station=north} 1"),
      std::string::npos)
      << out;
}

}  // namespace
