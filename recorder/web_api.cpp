/*
 * Registers the recorder's HTTP routes and answers them from state_, the hooks and the page files
 * read at start. The constructor loads files_ first and then calls Routes, whose handlers capture
 * this, so the object must outlive the server's use of them. Reads go straight to state_ or, for
 * Events and Soe, through QueryRange and IntParam to hooks_.history. A change passes Authorized,
 * then JsonBody, then the field checks, and leaves through hooks_.publishAlarm. Helpers that
 * return an optional have already written the error answer when it is empty, so the caller just
 * returns.
 */
#include "recorder/web_api.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "mqtt/payloads.h"
#include "plant/alarm_book.h"
#include "recorder/http_server.h"
#include "recorder/web_state.h"

namespace recorder {
namespace {

constexpr char kJson[] = "application/json; charset=utf-8";
// Login sets this cookie, Logout expires it and SessionToken looks it up, so all three must keep
// using the same name.
constexpr char kCookie[] = "relay_session";

// Returns void, so a handler can answer and leave in one statement with `return Fail(...)`. The
// reason is sent as the JSON field "error".
void Fail(httplib::Response& res, int status, const std::string& why) {
  QJsonObject o;
  o[u"error"] = QString::fromStdString(why);
  res.status = status;
  res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(),
                  kJson);
}

// Marked no-store because these answers hold live state or session data, which a cache must not
// replay.
void Answer(httplib::Response& res, const std::string& json) {
  res.set_header("Cache-Control", "no-store");
  res.set_content(json, kJson);
}

std::string Compact(const QJsonObject& o) {
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<QJsonObject> JsonBody(const httplib::Request& req,
                                    httplib::Response& res) {
  // A prefix match, so "application/json; charset=utf-8" passes too. A plain HTML form cannot send
  // this type, so a form post ends here with 415.
  if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
    Fail(res, 415, "the body must be application/json");
    return std::nullopt;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray(req.body.data(), static_cast<qsizetype>(req.body.size())));
  // Covers two cases: text that does not parse gives a null document, and valid JSON such as an
  // array or a number is no object either.
  if (!doc.isObject()) {
    Fail(res, 400, "the body is not a JSON object");
    return std::nullopt;
  }
  return doc.object();
}

QJsonObject EventJson(const EventRow& e, bool soe) {
  QJsonObject o;
  o[u"station"] = QString::fromStdString(e.station);
  o[u"run"] = QString::fromStdString(e.run);
  o[u"seq"] = static_cast<qint64>(e.seq);
  o[u"time"] = QString::fromStdString(e.time);
  o[u"kind"] = QString::fromStdString(e.kind);
  o[u"text"] = QString::fromStdString(e.text);
  // Input numbers start at 1; 0 or less means the event concerns no input, and then both input and
  // state are left out rather than sent as zeros.
  if (e.input > 0) {
    o[u"input"] = e.input;
    o[u"state"] = e.state;
  }
  if (soe) o[u"firstOut"] = e.firstOut;
  return o;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a,"b" becomes "a,""b""".
std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// Both ends are milliseconds since the epoch. QueryRange hands one out only with fromMs below toMs
// and at most 31 days between them.
struct Range {
  std::int64_t fromMs;
  std::int64_t toMs;
};

// from and to of a query: both ISO 8601, from before to, at most `longest`
// apart. A missing `to` is now; a missing `from` is `fallback` before to.
std::optional<Range> QueryRange(const httplib::Request& req,
                                httplib::Response& res, std::int64_t fallback) {
  Range r{};
  const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
  if (req.has_param("to")) {
    const auto to = ParseQueryTime(req.get_param_value("to"));
    if (!to) {
      Fail(res, 400, "to is not an ISO 8601 time");
      return std::nullopt;
    }
    r.toMs = *to;
  } else {
    // One past now, so a `from` equal to the present millisecond still makes a valid range instead
    // of failing the check below.
    r.toMs = now + 1;
  }
  if (req.has_param("from")) {
    const auto from = ParseQueryTime(req.get_param_value("from"));
    if (!from) {
      Fail(res, 400, "from is not an ISO 8601 time");
      return std::nullopt;
    }
    r.fromMs = *from;
  } else {
    // Counted back from `to`, not from now: with a fallback of 24 hours and `to` at noon on the
    // 5th, the range starts at noon on the 4th.
    r.fromMs = r.toMs - fallback;
  }
  if (r.fromMs >= r.toMs) {
    Fail(res, 400, "from is not before to");
    return std::nullopt;
  }
  // Exactly 31 days still passes. The wording of the answer repeats kLongestRangeMs by hand, so
  // change both together.
  if (r.toMs - r.fromMs > WebApi::kLongestRangeMs) {
    Fail(res, 400, "the range is longer than 31 days");
    return std::nullopt;
  }
  return r;
}

// Gives the fallback only when the parameter is absent; one that is present but empty is refused
// with 400. The fallback itself is not checked against the bounds.
std::optional<int> IntParam(const httplib::Request& req, const char* name,
                            int fallback, int lowest, int highest,
                            httplib::Response& res) {
  if (!req.has_param(name)) return fallback;
  const std::string text = req.get_param_value(name);
  int n = 0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that is no digit, so "10x" parses as 10 but leaves end
  // before the x and is refused. A number too big for int sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || n < lowest ||
      n > highest) {
    Fail(res, 400,
         std::string(name) + " must be a number from " +
             std::to_string(lowest) + " to " + std::to_string(highest));
    return std::nullopt;
  }
  return n;
}

// A resource that cannot be opened gives an empty text, not an error, so its entry in files_
// exists all the same and files_.at does not throw.
std::string ReadResource(const char* name) {
  QFile f(QString::fromLatin1(":/recorder/web/") + QLatin1String(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

}  // namespace

// Splits the header at commas and keeps the heaviest entry in a language we have. For
// "lv-LV,lv;q=0.9,en;q=0.8" the first entry has no q and weighs 1, so the later 0.9 and 0.8 cannot
// replace it. An empty header yields one empty entry, which matches nothing, and English stays.
std::string PageLanguage(const std::string& acceptLanguage) {
  // "lv-LV,lv;q=0.9,en;q=0.8": the best-weighted of ours.
  std::string best = "en";
  double bestWeight = -1;
  std::size_t from = 0;
  while (from <= acceptLanguage.size()) {
    std::size_t end = acceptLanguage.find(',', from);
    if (end == std::string::npos) end = acceptLanguage.size();
    std::string item = acceptLanguage.substr(from, end - from);
    from = end + 1;
    double weight = 1;
    const std::size_t semi = item.find(';');
    if (semi != std::string::npos) {
      const std::size_t q = item.find("q=", semi);
      if (q != std::string::npos) weight = std::atof(item.c_str() + q + 2);
      item.resize(semi);
    }
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    std::string code = item.substr(0, 2);
    for (char& c : code) c = static_cast<char>(std::tolower(c));
    // The third character must be a dash, so "en-GB" counts as English but a three-letter code
    // such as "eng" does not. The strict comparison lets the earlier of two equal weights win.
    if ((code == "lv" || code == "ru" || code == "en") &&
        (item.size() == 2 || item[2] == '-') && weight > bestWeight) {
      best = code;
      bestWeight = weight;
    }
  }
  return best;
}

std::optional<std::int64_t> ParseQueryTime(const std::string& text) {
  // Ten characters is a bare date such as 2026-12-31, the shortest form taken; the upper bound
  // keeps long texts away from the parser.
  if (text.size() < 10 || text.size() > 40) return std::nullopt;
  const QString t = QString::fromStdString(text);
  QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
  // A bare date that the two parses above did not take is read as midnight in the recorder's local
  // zone.
  if (!at.isValid() && text.size() == 10)
    at = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
  if (!at.isValid()) return std::nullopt;
  return at.toMSecsSinceEpoch();
}

WebApi::WebApi(HttpServer& server, WebState& state,
               std::optional<Accounts> accounts, WebHooks hooks)
    : server_(server),
      state_(state),
      accounts_(std::move(accounts)),
      hooks_(std::move(hooks)),
      streams_(std::make_shared<std::atomic<int>>(0)) {
  // files_ is filled here and not changed afterwards, which is why the handlers read it without a
  // lock.
  for (const auto& [name, type] :
       {std::pair{"index.html", "text/html; charset=utf-8"},
        std::pair{"app.js", "text/javascript; charset=utf-8"},
        std::pair{"texts.js", "text/javascript; charset=utf-8"},
        std::pair{"app.css", "text/css; charset=utf-8"},
        std::pair{"icon.svg", "image/svg+xml"}})
    files_[name] = {ReadResource(name), type};
  Routes();
}

void WebApi::Routes() {
  httplib::Server& s = server_.Routes();
  s.Get("/", [this](const auto& req, auto& res) { Page(req, res); });
  for (const char* name : {"app.js", "texts.js", "app.css", "icon.svg"}) {
    const std::string path = std::string("/") + name;
    // Captures name by value; it points to a string literal, so it stays valid long after the loop
    // has ended.
    s.Get(path, [this, name](const auto&, auto& res) {
      const auto& [content, type] = files_.at(name);
      res.set_header("Cache-Control", "no-cache");
      res.set_content(content, type.c_str());
    });
  }
  s.Get("/healthz", [this](const auto&, auto& res) {
    // Without a health hook the recorder counts as well. Any text from the hook turns the answer
    // into a 503 with that text as its body.
    const std::string problem = hooks_.health ? hooks_.health() : "";
    res.set_header("Cache-Control", "no-store");
    if (problem.empty()) {
      res.set_content("ok\n", "text/plain; charset=utf-8");
    } else {
      res.status = 503;
      res.set_content(problem + '\n', "text/plain; charset=utf-8");
    }
  });
  s.Get("/metrics", [this](const auto&, auto& res) {
    std::string m = state_.Metrics();
    if (hooks_.metrics) m += hooks_.metrics();
    res.set_header("Cache-Control", "no-store");
    res.set_content(m, "text/plain; version=0.0.4; charset=utf-8");
  });
  s.Get("/api/stations",
        [this](const auto&, auto& res) { Answer(res, state_.StationsJson()); });
  s.Get(R"(/api/stations/([^/]+))", [this](const auto& req, auto& res) {
    const auto json = state_.StationJson(req.matches[1].str());
    if (!json) return Fail(res, 404, "no station of that id");
    Answer(res, *json);
  });
  s.Get("/api/alarms",
        [this](const auto&, auto& res) { Answer(res, state_.AlarmsJson()); });
  s.Get("/api/stream",
        [this](const auto& req, auto& res) { Stream(req, res); });
  s.Get("/api/events",
        [this](const auto& req, auto& res) { Events(req, res); });
  s.Get("/api/soe", [this](const auto& req, auto& res) { Soe(req, res); });
  s.Get("/api/session",
        [this](const auto& req, auto& res) { SessionInfo(req, res); });
  s.Post("/api/login", [this](const auto& req, auto& res) { Login(req, res); });
  s.Post("/api/logout",
         [this](const auto& req, auto& res) { Logout(req, res); });
  s.Post("/api/alarms/acknowledge",
         [this](const auto& req, auto& res) { ChangeAlarm(req, res, false); });
  s.Post("/api/alarms/shelve",
         [this](const auto& req, auto& res) { ChangeAlarm(req, res, true); });
  // httplib calls this for error statuses, including those set by Fail. The check for an empty
  // body keeps the reason Fail has written; only answers without one, such as an unknown path, get
  // this text.
  s.set_error_handler([](const auto&, auto& res) {
    if (res.body.empty()) Fail(res, res.status, "no such page");
  });
}

void WebApi::Page(const httplib::Request& req, httplib::Response& res) {
  // A copy, because the language is written into it for this one request while files_ is shared by
  // all.
  std::string page = files_.at("index.html").first;
  const std::string lang =
      PageLanguage(req.get_header_value("Accept-Language"));
  const std::string mark = "<html lang=\"en\"";
  // If the page does not hold this exact text, it goes out unchanged, so the opening tag in
  // index.html and the mark must agree.
  const std::size_t at = page.find(mark);
  if (at != std::string::npos)
    page.replace(at, mark.size(), "<html lang=\"" + lang + '"');
  res.set_header("Cache-Control", "no-cache");
  res.set_content(page, "text/html; charset=utf-8");
}

// Finds the session cookie's value in the Cookie header, or an empty text. A match counts only at
// the start or after a space or semicolon: in "xrelay_session=1; relay_session=abc" the first hit
// follows an x and is skipped, and the second gives "abc".
std::string WebApi::SessionToken(const httplib::Request& req) const {
  const std::string cookies = req.get_header_value("Cookie");
  const std::string key = std::string(kCookie) + '=';
  std::size_t at = 0;
  while ((at = cookies.find(key, at)) != std::string::npos) {
    if (at == 0 || cookies[at - 1] == ' ' || cookies[at - 1] == ';') {
      const std::size_t from = at + key.size();
      const std::size_t end = cookies.find(';', from);
      return cookies.substr(from, end == std::string::npos ? end : end - from);
    }
    at += key.size();
  }
  return {};
}

// Answers 200 whether or not someone is logged in; user is null when not. With a session it also
// hands out the csrf token, which the page must send back as X-CSRF-Token for any change.
void WebApi::SessionInfo(const httplib::Request& req, httplib::Response& res) {
  QJsonObject o;
  const auto session = sessions_.Find(SessionToken(req));
  o[u"user"] = session ? QJsonValue(QString::fromStdString(session->user))
                       : QJsonValue(QJsonValue::Null);
  if (session) o[u"csrf"] = QString::fromStdString(session->csrf);
  o[u"accounts"] = accounts_ && !accounts_->Empty();
  o[u"changesAllowed"] = server_.ChangesAllowed();
  Answer(res, Compact(o));
}

void WebApi::Login(const httplib::Request& req, httplib::Response& res) {
  // Comes before the body is read, so no password is checked over a connection on which changes
  // are not allowed.
  if (!server_.ChangesAllowed())
    return Fail(res, 403,
                "logging in needs TLS (tlsCertificate and tlsKey) or a "
                "listener on this machine only");
  if (!accounts_ || accounts_->Empty())
    return Fail(res, 403, "the recorder has no accounts");
  const auto body = JsonBody(req, res);
  if (!body) return;
  const std::string name = body->value(u"name").toString().toStdString();
  const std::string password =
      body->value(u"password").toString().toStdString();
  const auto user = accounts_->Verify(name, password);
  // One answer for both cases, so it does not tell whether the name exists.
  if (!user) return Fail(res, 403, "wrong name or password");
  const std::string token = sessions_.Open(*user);
  // HttpOnly hides the token from the page's scripts, and SameSite=Strict keeps the browser from
  // sending it with requests from other sites. The page gets the separate csrf token in the JSON
  // below instead.
  std::string cookie = std::string(kCookie) + '=' + token +
                       "; Path=/; HttpOnly; SameSite=Strict";
  // Only with TLS, since browsers do not send a Secure cookie back over plain HTTP.
  if (server_.Tls()) cookie += "; Secure";
  res.set_header("Set-Cookie", cookie);
  const auto session = sessions_.Find(token);
  QJsonObject o;
  o[u"user"] = QString::fromStdString(*user);
  o[u"csrf"] = QString::fromStdString(session ? session->csrf : "");
  Answer(res, Compact(o));
}

// The gate for logging out and for alarm changes. It needs both the cookie and the matching
// X-CSRF-Token header, because the browser attaches the cookie by itself while the header has to
// be set by the page's script.
std::optional<Session> WebApi::Authorized(const httplib::Request& req,
                                          httplib::Response& res) {
  if (!server_.ChangesAllowed()) {
    Fail(res, 403, "changes need TLS or a listener on this machine only");
    return std::nullopt;
  }
  auto session = sessions_.Authorize(SessionToken(req),
                                     req.get_header_value("X-CSRF-Token"));
  if (!session) {
    Fail(res, 403, "not logged in, or the page's token is stale");
    return std::nullopt;
  }
  return session;
}

void WebApi::Logout(const httplib::Request& req, httplib::Response& res) {
  if (!Authorized(req, res)) return;
  sessions_.Close(SessionToken(req));
  // Max-Age=0 makes the browser delete the cookie. Path must equal the one Login set, or the
  // browser would treat this as a different cookie and keep the old one.
  res.set_header("Set-Cookie", std::string(kCookie) +
                                   "=; Path=/; HttpOnly; SameSite=Strict; "
                                   "Max-Age=0");
  Answer(res, "{}");
}

// Checks a decision and hands it to the broker; state_ is not touched here. WebFeed::Take is what
// applies messages on alarm topics, so a decision made here and one made by a plant view go the
// same way.
void WebApi::ChangeAlarm(const httplib::Request& req, httplib::Response& res,
                         bool shelve) {
  const auto session = Authorized(req, res);
  if (!session) return;
  const auto body = JsonBody(req, res);
  if (!body) return;
  const QString station = body->value(u"station").toString();
  const QString condition = body->value(u"condition").toString();
  const QString note = body->value(u"note").toString();
  if (!state_.StationJson(station.toStdString()))
    return Fail(res, 404, "no station of that id");
  if (!plant::ConditionOfWord(condition.toUtf8()))
    return Fail(res, 400, "no such condition");
  if (note.size() > 256)
    return Fail(res, 400, "the note is over 256 characters");
  mqtt::AlarmDecision decision;
  decision.kind = shelve ? mqtt::AlarmDecision::Kind::kShelved
                         : mqtt::AlarmDecision::Kind::kAcknowledged;
  // Taken from the session and not from the body, so a request cannot sign a decision with another
  // name.
  decision.who = QString::fromStdString(session->user);
  decision.note = note;
  decision.time = QDateTime::currentDateTime();
  if (shelve) {
    // toInt gives 0 for a missing value, a text or a fraction, and the lower bound then refuses
    // it. The upper bound is seven days, 7 * 24 * 60 = 10080 minutes.
    const int minutes = body->value(u"minutes").toInt(0);
    if (minutes < 1 || minutes > 7 * 24 * 60)
      return Fail(res, 400, "minutes must be from 1 to 10080");
    decision.until = decision.time.addSecs(minutes * 60LL);
  }
  const QByteArray payload = mqtt::AlarmDecisionPayload(decision);
  const std::string json = payload.toStdString();
  if (!hooks_.publishAlarm ||
      !hooks_.publishAlarm(station.toStdString(), condition.toStdString(),
                           json))
    return Fail(res, 503, "the broker is not reachable");
  Answer(res, json);
}

void WebApi::Stream(const httplib::Request& req, httplib::Response& res) {
  if (*streams_ >= static_cast<int>(server_.Listen().streams))
    return Fail(res, 503, "too many live streams");
  // Takes a stream slot, which the releaser at the end gives back. Do not add a return between
  // here and set_chunked_content_provider, or the slot would stay taken.
  ++*streams_;
  struct Cursor {
    std::uint64_t after = 0;
    bool snapshot = true;
  };
  // httplib calls the provider again and again for one connection, so the position has to live
  // outside the lambda, shared between the calls.
  auto cursor = std::make_shared<Cursor>();
  std::string last = req.get_header_value("Last-Event-ID");
  if (last.empty() && req.has_param("lastEventId"))
    last = req.get_param_value("lastEventId");
  // A browser that reconnects names the last id it received. If state_ can still read it, the
  // stream goes on after it; otherwise it begins with a full snapshot.
  if (const auto n = state_.ParseEventId(last)) {
    cursor->after = *n;
    cursor->snapshot = false;
  }
  res.set_header("Cache-Control", "no-store");
  // Asks a reverse proxy that knows this header to pass events on at once instead of buffering
  // them.
  res.set_header("X-Accel-Buffering", "no");
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, cursor](std::size_t, httplib::DataSink& sink) {
        std::string out;
        if (cursor->snapshot) {
          // The snapshot comes with the id it stands at, and the cursor moves there, so the next
          // wait asks only for what came later. The data must be a single line, as a line break
          // would end the field.
          auto [json, id] = state_.Snapshot();
          out = "retry: 2000\nid: " + state_.EventId(id) +
                "\nevent: snapshot\ndata: " + json + "\n\n";
          cursor->after = id;
          cursor->snapshot = false;
          return sink.write(out.data(), out.size());
        }
        const auto wait = state_.After(cursor->after, std::chrono::seconds(5));
        if (wait.closed) {
          sink.done();
          return true;
        }
        // Nothing is written in this round; returning true makes httplib call again, and that call
        // sends the snapshot.
        if (wait.snapshot) {
          cursor->snapshot = true;
          return true;
        }
        if (wait.items.empty()) {
          // A line starting with a colon is a comment that the browser ignores. Sending one after
          // five quiet seconds lets a dead connection show up as a failed write, which ends the
          // stream and frees its slot.
          out = ": still here\n\n";
        } else {
          for (const StreamItem& item : wait.items)
            out += "id: " + state_.EventId(item.id) + "\nevent: " + item.type +
                   "\ndata: " + item.data + "\n\n";
          cursor->after = wait.items.back().id;
        }
        return sink.write(out.data(), out.size());
      },
      [streams = streams_](bool) { --*streams; });
}

void WebApi::Events(const httplib::Request& req, httplib::Response& res) {
  const auto range = QueryRange(req, res, 24LL * 3600 * 1000);
  if (!range) return;
  const auto limit = IntParam(req, "limit", 100, 1, kLargestPage, res);
  if (!limit) return;
  const auto offset = IntParam(req, "offset", 0, 0, 10'000'000, res);
  if (!offset) return;
  const std::string format =
      req.has_param("format") ? req.get_param_value("format") : "json";
  if (format != "json" && format != "csv")
    return Fail(res, 400, "format is json or csv");
  EventQuery q;
  q.fromMs = range->fromMs;
  q.toMs = range->toMs;
  q.limit = *limit;
  q.offset = *offset;
  if (req.has_param("station")) {
    q.station = req.get_param_value("station");
    if (!state_.StationJson(q.station))
      return Fail(res, 404, "no station of that id");
  }
  if (!hooks_.history) return Fail(res, 503, "the recorder keeps no history");
  std::string problem;
  const auto rows = hooks_.history->Events(q, problem);
  if (!rows) return Fail(res, 503, problem);
  // A full page is taken to mean that more may follow: limit 100 at offset 200 with 100 rows gives
  // 300 as the next offset. If the rows end exactly there, the next page is simply empty.
  const bool more = static_cast<int>(rows->size()) == q.limit;
  if (format == "csv") {
    std::string csv = "station,run,seq,time,kind,text\r\n";
    for (const EventRow& e : *rows)
      csv += CsvField(e.station) + ',' + CsvField(e.run) + ',' +
             std::to_string(e.seq) + ',' + CsvField(e.time) + ',' +
             CsvField(e.kind) + ',' + CsvField(e.text) + "\r\n";
    res.set_header("Cache-Control", "no-store");
    // CSV has no place for the next offset, so it travels in a header, which is absent on the last
    // page.
    if (more)
      res.set_header("X-Next-Offset", std::to_string(q.offset + q.limit));
    res.set_content(csv, "text/csv; charset=utf-8");
    return;
  }
  QJsonArray list;
  for (const EventRow& e : *rows) list.append(EventJson(e, false));
  QJsonObject o;
  o[u"events"] = list;
  o[u"next"] = more ? QJsonValue(static_cast<qint64>(q.offset + q.limit))
                    : QJsonValue(QJsonValue::Null);
  Answer(res, Compact(o));
}

// Like Events but without paging: the last hour by default, as many rows as one answer may hold,
// and a firstOut mark on each.
void WebApi::Soe(const httplib::Request& req, httplib::Response& res) {
  const auto range = QueryRange(req, res, 3600LL * 1000);
  if (!range) return;
  const auto limit = IntParam(req, "limit", kLargestPage, 1, kLargestPage, res);
  if (!limit) return;
  if (!hooks_.history) return Fail(res, 503, "the recorder keeps no history");
  std::string problem;
  const auto rows =
      hooks_.history->Soe(range->fromMs, range->toMs, *limit, problem);
  if (!rows) return Fail(res, 503, problem);
  QJsonArray list;
  for (const EventRow& e : *rows) list.append(EventJson(e, true));
  QJsonObject o;
  o[u"events"] = list;
  // True whenever the limit was reached, so it means that the list may have been cut; a narrower
  // range shows the rest.
  o[u"truncated"] = static_cast<int>(rows->size()) == *limit;
  Answer(res, Compact(o));
}

}  // namespace recorder
