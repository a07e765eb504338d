// Who is logged in on the page: a session is a random token in an HttpOnly
// cookie, with a second random token the page sends back in a header on
// every change (a cross-site form can send the cookie, never the header).
// Sessions live in memory only, a bounded number of them, each for a
// limited time; a restart of the recorder logs everyone out.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace recorder {

struct Session {
  std::string user;
  std::string csrf;
};

class Sessions {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Sessions(std::chrono::seconds lifetime = std::chrono::hours(12),
                    std::size_t most = 1000)
      : lifetime_(lifetime), most_(most) {}

  // A new session's token (the cookie's value); the oldest session goes
  // when there are `most` already.
  std::string Open(const std::string& user);
  void Close(const std::string& token);
  std::optional<Session> Find(const std::string& token) const;
  // Whether the token is a live session's and `csrf` is its CSRF token.
  std::optional<Session> Authorize(const std::string& token,
                                   const std::string& csrf) const;

 private:
  struct Entry {
    Session session;
    Clock::time_point opened;
  };
  std::chrono::seconds lifetime_;
  std::size_t most_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
};

// 32 random bytes as 64 hexadecimal digits.
std::string RandomToken();

}  // namespace recorder
