// The recorder's routes: the page's files, the JSON API, the live stream,
// /metrics and /healthz; logging in and, for an account, acknowledging
// and shelving alarms.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "recorder/web_accounts.h"
#include "recorder/web_history.h"
#include "recorder/web_sessions.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace recorder {

class HttpServer;
class WebState;

struct WebHooks {
  // Publishes an alarm's new state (JSON) retained on the broker, as
  // every plant view does; false when it could not be handed over.
  std::function<bool(const std::string& station, const std::string& condition,
                     const std::string& json)>
      publishAlarm;
  // More /metrics lines: the recorder's own figures.
  std::function<std::string()> metrics;
  // Whether the recorder is well: an empty text, or what is wrong.
  std::function<std::string()> health;
  HistorySource* history = nullptr;
};

class WebApi {
 public:
  WebApi(HttpServer& server, WebState& state, std::optional<Accounts> accounts,
         WebHooks hooks);

  // Most events one answer holds.
  static constexpr int kLargestPage = 1000;
  // The longest range one query may span.
  static constexpr std::int64_t kLongestRangeMs = 31LL * 24 * 3600 * 1000;

 private:
  void Routes();
  void Page(const httplib::Request& req, httplib::Response& res);
  void Login(const httplib::Request& req, httplib::Response& res);
  void Logout(const httplib::Request& req, httplib::Response& res);
  void SessionInfo(const httplib::Request& req, httplib::Response& res);
  void ChangeAlarm(const httplib::Request& req, httplib::Response& res,
                   bool shelve);
  void Stream(const httplib::Request& req, httplib::Response& res);
  void Events(const httplib::Request& req, httplib::Response& res);
  void Soe(const httplib::Request& req, httplib::Response& res);
  std::optional<Session> Authorized(const httplib::Request& req,
                                    httplib::Response& res);
  std::string SessionToken(const httplib::Request& req) const;

  HttpServer& server_;
  WebState& state_;
  std::optional<Accounts> accounts_;
  WebHooks hooks_;
  Sessions sessions_;
  std::map<std::string, std::pair<std::string, std::string>> files_;
  std::shared_ptr<std::atomic<int>> streams_;
};

// The page's language from an Accept-Language header: "lv", "ru" or "en"
// (the first of the three the browser names; English when none).
std::string PageLanguage(const std::string& acceptLanguage);

// Milliseconds since the epoch of an ISO 8601 time ("2026-12-31T14:05",
// with seconds, fractions and an offset or Z; without an offset the
// recorder's local zone); nullopt for anything else.
std::optional<std::int64_t> ParseQueryTime(const std::string& text);

}  // namespace recorder
