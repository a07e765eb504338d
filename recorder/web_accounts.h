// The accounts that may acknowledge and shelve alarms from the page: a text
// file of lines "name:pbkdf2-sha512:<iterations>:<salt>:<hash>" (salt and
// hash in base64), written by `relay-recorder passwd FILE NAME`. Only the
// hashes are kept; a password is never stored or logged.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace recorder {

// Iterations of a new hash: PBKDF2 with SHA-512 at about a tenth of a
// second on a current core.
inline constexpr int kPasswordIterations = 210'000;

// A name holds 1 to 64 printable ASCII characters, no ':' and no space.
bool IsAccountName(std::string_view name);

// A new hash line's part after "name:", with a fresh random salt.
std::string HashPassword(std::string_view password,
                         int iterations = kPasswordIterations);

// Whether `password` matches `hash` (as HashPassword writes it); false for
// a hash that does not parse. Compared in constant time.
bool CheckPassword(std::string_view password, std::string_view hash);

class Accounts {
 public:
  // Reads the file; nullopt with `problem` set when it cannot be read or a
  // line does not parse (named by its number).
  static std::optional<Accounts> Load(const std::string& file,
                                      std::string& problem);
  static std::optional<Accounts> Parse(std::string_view text,
                                       std::string& problem);

  // The account's name when name and password match. An unknown name
  // costs the same time as a known one.
  std::optional<std::string> Verify(std::string_view name,
                                    std::string_view password) const;

  bool Empty() const { return hashes_.empty(); }
  void Set(const std::string& name, std::string hash) {
    hashes_[name] = std::move(hash);
  }
  std::string Text() const;

 private:
  std::map<std::string, std::string, std::less<>> hashes_;
};

// `relay-recorder passwd FILE NAME`: asks for the password twice on the
// terminal without echo (or reads one line from standard input when it is
// not a terminal), then adds or replaces NAME's line. The file is replaced
// in one step and readable by its owner only. Returns the exit status.
int RunPasswd(const std::string& file, const std::string& name);

}  // namespace recorder
