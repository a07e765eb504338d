/*
 * Keeps account names with salted password hashes, checks logins against them and rewrites the
 * file for the passwd command. Load bounds the file's size and hands the text to Parse, which
 * fills the map that Verify searches. CheckPassword takes the salt and iteration count out of the
 * stored hash, so hashes made with another count still match. RunPasswd goes the other way: load,
 * prompt, hash, Set, then write Text back.
 */
#include "recorder/web_accounts.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cstdio>
#include <vector>

#include "recorder/web_password_prompt.h"

namespace recorder {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha512";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 64;
constexpr qint64 kLargestFile = 1024 * 1024;

std::string Base64(const unsigned char* data, int size) {
  return QByteArray(reinterpret_cast<const char*>(data), size)
      .toBase64()
      .toStdString();
}

// Without the abort option Qt skips characters outside the alphabet; with it a damaged salt or
// hash gives nullopt.
std::optional<QByteArray> FromBase64(std::string_view text) {
  auto r = QByteArray::fromBase64Encoding(
      QByteArray(text.data(), static_cast<qsizetype>(text.size())),
      QByteArray::AbortOnBase64DecodingErrors);
  if (!r) return std::nullopt;
  return r.decoded;
}

// Keeps empty parts: "a::b" gives "a", "" and "b", and an empty text gives one empty part. For the
// last part, at is npos and substr cuts the oversized count to what is left.
std::vector<std::string_view> Split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(by, from);
    parts.push_back(text.substr(from, at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

bool Derive(std::string_view password, const QByteArray& salt, int iterations,
            unsigned char* out, int size) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                           reinterpret_cast<const unsigned char*>(salt.data()),
                           static_cast<int>(salt.size()), iterations,
                           EVP_sha512(), size, out) == 1;
}

}  // namespace

bool IsAccountName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  // Bytes above 127 fail whether char is signed (negative, so below ' ') or unsigned (above '~').
  for (const char c : name)
    if (c <= ' ' || c > '~' || c == ':') return false;
  return true;
}

// Returns an empty string when no random salt or no hash can be made, so callers must test for
// that before storing the result.
std::string HashPassword(std::string_view password, int iterations) {
  unsigned char salt[kSaltBytes];
  unsigned char hash[kHashBytes];
  if (RAND_bytes(salt, sizeof salt) != 1) return {};
  const QByteArray saltBytes(reinterpret_cast<const char*>(salt), sizeof salt);
  if (!Derive(password, saltBytes, iterations, hash, sizeof hash)) return {};
  return std::string(kScheme) + ':' + std::to_string(iterations) + ':' +
         Base64(salt, sizeof salt) + ':' + Base64(hash, sizeof hash);
}

bool CheckPassword(std::string_view password, std::string_view hash) {
  const auto parts = Split(hash, ':');
  // Base64 has no ':', so a well-formed hash splits into exactly four parts: scheme, iterations,
  // salt, hash.
  if (parts.size() != 4 || parts[0] != kScheme) return false;
  int iterations = 0;
  const auto [end, ec] = std::from_chars(
      parts[1].data(), parts[1].data() + parts[1].size(), iterations);
  // The end test refuses trailing characters such as "210000x". The upper bound limits how long
  // one line of the file can keep a login busy.
  if (ec != std::errc() || end != parts[1].data() + parts[1].size() ||
      iterations < 1000 || iterations > 10'000'000)
    return false;
  const auto salt = FromBase64(parts[2]);
  const auto expected = FromBase64(parts[3]);
  // The limit of 128 is the size of the derived buffer below; raise both together. Derive fills as
  // many bytes as the stored hash has, 64 for one made by HashPassword.
  if (!salt || !expected || salt->isEmpty() || expected->isEmpty() ||
      expected->size() > 128)
    return false;
  unsigned char derived[128];
  const int size = static_cast<int>(expected->size());
  if (!Derive(password, *salt, iterations, derived, size)) return false;
  return CRYPTO_memcmp(derived, expected->data(),
                       static_cast<std::size_t>(size)) == 0;
}

std::optional<Accounts> Accounts::Parse(std::string_view text,
                                        std::string& problem) {
  Accounts accounts;
  int number = 0;
  for (std::string_view line : Split(text, '\n')) {
    // Blank and comment lines count too, so the number in the problem is the one an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    // Only the start of the hash is looked at here; CheckPassword parses the rest at each login
    // and answers false if it is malformed.
    if (colon == std::string_view::npos || !IsAccountName(name) ||
        !line.substr(colon + 1).starts_with(kScheme)) {
      problem = "line " + std::to_string(number) + " is not an account";
      return std::nullopt;
    }
    // When a name appears twice, the later line wins.
    accounts.hashes_[std::string(name)] = std::string(line.substr(colon + 1));
  }
  return accounts;
}

std::optional<Accounts> Accounts::Load(const std::string& file,
                                       std::string& problem) {
  QFile f(QString::fromStdString(file));
  if (!f.open(QIODevice::ReadOnly)) {
    problem = f.errorString().toStdString();
    return std::nullopt;
  }
  // One byte past the limit is asked for, to tell a file of exactly 1048576 bytes, which is
  // accepted, from a longer one.
  const QByteArray text = f.read(kLargestFile + 1);
  if (text.size() > kLargestFile) {
    problem = "larger than 1 MiB";
    return std::nullopt;
  }
  return Parse(
      std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
      problem);
}

std::optional<std::string> Accounts::Verify(std::string_view name,
                                            std::string_view password) const {
  // The map's std::less<> lets find take the string_view without building a string.
  const auto it = hashes_.find(name);
  if (it == hashes_.end()) {
    // The same work as for a known name, so timing does not tell names.
    static const std::string kDummy = HashPassword("", kPasswordIterations);
    CheckPassword(password, kDummy);
    return std::nullopt;
  }
  if (!CheckPassword(password, it->second)) return std::nullopt;
  return it->first;
}

// Writes accounts in name order, each line ending in a newline. Comments and blank lines of a
// loaded file are not held in the map, so they do not come back.
std::string Accounts::Text() const {
  std::string text;
  for (const auto& [name, hash] : hashes_) text += name + ':' + hash + '\n';
  return text;
}

int RunPasswd(const std::string& file, const std::string& name) {
  if (!IsAccountName(name)) {
    std::fprintf(stderr,
                 "relay-recorder: an account name is 1 to 64 printable "
                 "characters without ':' or spaces\n");
    return 2;
  }
  Accounts accounts;
  // A missing file starts an empty set of accounts. One that exists but does not load ends the
  // command before the prompt, so its contents are not overwritten.
  if (QFile::exists(QString::fromStdString(file))) {
    std::string problem;
    auto loaded = Accounts::Load(file, problem);
    if (!loaded) {
      std::fprintf(stderr, "relay-recorder: %s: %s\n", file.c_str(),
                   problem.c_str());
      return 1;
    }
    accounts = std::move(*loaded);
  }
  const std::optional<std::string> password = PromptPassword();
  if (!password) {
    std::fprintf(stderr, "relay-recorder: the passwords differ\n");
    return 1;
  }
  if (password->empty()) {
    std::fprintf(stderr, "relay-recorder: an empty password is refused\n");
    return 1;
  }
  const std::string hash = HashPassword(*password);
  if (hash.empty()) {
    std::fprintf(stderr, "relay-recorder: no hash could be made\n");
    return 1;
  }
  accounts.Set(name, hash);
  QSaveFile out(QString::fromStdString(file));
  const std::string text = accounts.Text();
  // The order matters: the permissions are narrowed before any hash is written, and commit puts
  // the new file in place last. If a step fails, the old file stays as it was.
  if (!out.open(QIODevice::WriteOnly) ||
      !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      out.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size()) ||
      !out.commit()) {
    std::fprintf(stderr, "relay-recorder: %s: %s\n", file.c_str(),
                 out.errorString().toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

}  // namespace recorder
