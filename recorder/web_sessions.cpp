/*
 * Opens, finds and ends login sessions in one map under a mutex, keyed by the cookie's token. Open
 * makes room and stores the entry, Find checks its age, and Authorize builds on Find to demand the
 * second token too.
 */
#include "recorder/web_sessions.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace recorder {

std::string RandomToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("no random bytes for a session");
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char b : bytes) {
    token += kDigits[b >> 4];
    token += kDigits[b & 15];
  }
  return token;
}

std::string Sessions::Open(const std::string& user) {
  std::string token = RandomToken();
  const std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  for (auto it = entries_.begin(); it != entries_.end();)
    it = now - it->second.opened > lifetime_ ? entries_.erase(it) : ++it;
  // Expired entries are gone by now, so a live one is given up only at the bound: with 1000 live
  // of 1000, the oldest goes.
  if (entries_.size() >= most_) {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.opened < oldest->second.opened) oldest = it;
    entries_.erase(oldest);
  }
  entries_[token] = Entry{Session{user, RandomToken()}, now};
  return token;
}

void Sessions::Close(const std::string& token) {
  const std::lock_guard lock(mutex_);
  entries_.erase(token);
}

std::optional<Session> Sessions::Find(const std::string& token) const {
  if (token.empty()) return std::nullopt;
  const std::lock_guard lock(mutex_);
  // An expired entry is only reported as absent here; the next Open erases it.
  const auto it = entries_.find(token);
  if (it == entries_.end() || Clock::now() - it->second.opened > lifetime_)
    return std::nullopt;
  return it->second.session;
}

std::optional<Session> Sessions::Authorize(const std::string& token,
                                           const std::string& csrf) const {
  auto session = Find(token);
  // CRYPTO_memcmp needs equal lengths, so sizes are compared first; its time doesn't depend on
  // where the bytes differ.
  if (!session || csrf.size() != session->csrf.size() ||
      CRYPTO_memcmp(csrf.data(), session->csrf.data(), csrf.size()) != 0)
    return std::nullopt;
  return session;
}

}  // namespace recorder
