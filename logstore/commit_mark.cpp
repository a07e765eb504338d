/*
 * Keeps a small text record on disk that ties a temporary file to the name it is to take, along
 * with a number and a checksum. Record builds the text and swaps it in through a draft, and
 * Withdraw takes it back through RemoveMark. ReadMark does the reverse and returns a record only
 * when the header, the four fields in their order and the end line all fit. WriteLogFile records
 * the mark before the file takes its name.
 */
#include "logstore/commit_mark.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <utility>

#include "ioerror/io_error.h"
#include "logstore/journal_file.h"

namespace logstore {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarkSuffix = ".mark";
constexpr std::string_view kDraftSuffix = ".mark.new";
constexpr std::string_view kHeader = "relay-monitor commit mark 1";
constexpr std::size_t kLargestMark = 64 * 1024;

// A value on one line: "%", CR and LF (and every control character) as
// "%XX".
std::string Escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // The percent sign is escaped as well, so Unescaped can tell it from a code: "a%b" becomes
    // "a%25b". Bytes from 0x80 up, as in UTF-8 names, pass unchanged.
    if (u < 0x20 || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", u);
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    // Two digits must follow the sign: "%4" at the end of the text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const auto [end, error] =
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (error != std::errc() || end != text.data() + i + 3) {
      return std::nullopt;
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// Paths are stored as UTF-8 on each platform, so TextPath can rebuild them without depending on
// the local code page.
std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

fs::path TextPath(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base) {
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The number must fill the whole text: "12x" and an empty value both fail.
  return error == std::errc() && end == text.data() + text.size();
}

// The value of the line "key=value" at `at`, moving `at` past it.
std::optional<std::string_view> Field(std::string_view bytes, std::size_t& at,
                                      std::string_view key) {
  const std::size_t end = bytes.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = bytes.substr(at, end - at);
  at = end + 1;
  // The length test comes first because the next one reads the character just after the key. An
  // empty value, as in "name=", is accepted.
  if (!line.starts_with(key) || line.size() <= key.size() ||
      line[key.size()] != '=') {
    return std::nullopt;
  }
  return line.substr(key.size() + 1);
}

}  // namespace

// Passing an earlier result as `checksum` continues it, so bytes fed in pieces give the same value
// as in one go.
std::uint64_t Checksum(std::string_view bytes, std::uint64_t checksum) {
  for (const char c : bytes) {
    checksum ^= static_cast<unsigned char>(c);
    checksum *= 1099511628211ull;
  }
  return checksum;
}

fs::path MarkPathOf(const fs::path& journal) {
  fs::path mark = journal;
  mark.replace_extension(std::string(kMarkSuffix));
  return mark;
}

// A draft is not taken for a mark: "journal-1.mark.new" does not end in ".mark".
bool IsMarkName(std::string_view name) {
  return name.starts_with("journal-") && name.ends_with(kMarkSuffix);
}

bool IsMarkDraftName(std::string_view name) {
  return name.starts_with("journal-") && name.ends_with(kDraftSuffix);
}

CommitMark::CommitMark(fs::path file, std::uint64_t covers,
                       std::uint64_t checksum, Failed failed)
    : file_(std::move(file)),
      covers_(covers),
      checksum_(checksum),
      failed_(std::move(failed)) {}

// Returns true once the mark is in place and its folder synced. An empty mark gives false; a
// failure goes to `failed_` and gives false, or is thrown on when there is no handler.
bool CommitMark::Record(const fs::path& temporary,
                        std::string_view name) const {
  if (Empty()) return false;
  try {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "covers=%llu\nchecksum=%016llx\n",
                  static_cast<unsigned long long>(covers_),
                  static_cast<unsigned long long>(checksum_));
    std::string bytes(kHeader);
    bytes += '\n';
    bytes += numbers;
    bytes += "name=" + Escaped(name) + "\n";
    bytes += "temporary=" + Escaped(PathText(temporary)) + "\n";
    bytes += "end\n";
    // Written whole and synced under a draft name, then put in the last
    // mark's place in one step: a start finds the old record or the new
    // one, never a part.
    fs::path draft = file_;
    draft += ".new";
    // A draft left by an interrupted attempt would make CreateNew refuse the name.
    RemoveFile(draft);
    JournalFile out;
    if (!out.CreateNew(draft)) throw ioerror::IoError(EEXIST);
    out.Write(bytes.data(), bytes.size());
    out.Sync();
    out.Close();
    ReplaceName(draft, file_);
    // The renamed entry must reach the disk too. If this throws, the new mark may already be in
    // place, which is why WriteLogFile sets `marked` before calling.
    SyncFolder(file_.parent_path());
    return true;
  } catch (const std::exception& e) {
    if (!failed_) throw;
    failed_(e);
    return false;
  }
}

// False means the mark may still be there, and WriteLogFile then keeps the file it names. An empty
// mark has nothing to take back and gives true.
bool CommitMark::Withdraw() const noexcept {
  if (Empty()) return true;
  try {
    RemoveMark(file_);
    return true;
  } catch (...) {
    return false;
  }
}

std::optional<MarkRecord> ReadMark(const fs::path& file) {
  std::error_code missing;
  // The link itself is examined, not its target, so a symbolic link counts as no mark, just like
  // an absent file.
  if (!fs::is_regular_file(fs::symlink_status(file, missing))) {
    return std::nullopt;
  }
  JournalFile in;
  in.OpenExisting(file);
  std::string bytes(kLargestMark, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until nothing more comes or the
  // buffer is full.
  while (got < bytes.size()) {
    const std::size_t n =
        in.ReadAt(got, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  std::string_view text = bytes;
  std::size_t at = 0;
  if (!text.starts_with(std::string(kHeader) + "\n")) return std::nullopt;
  at = kHeader.size() + 1;
  MarkRecord record;
  // Each call moves `at` on by one line, so these four must stay in the order Record writes them.
  const auto covers = Field(text, at, "covers");
  const auto checksum = Field(text, at, "checksum");
  const auto name = Field(text, at, "name");
  const auto temporary = Field(text, at, "temporary");
  if (!covers || !checksum || !name || !temporary ||
      text.substr(at) != "end\n" || !ParseNumber(*covers, record.covers, 10) ||
      !ParseNumber(*checksum, record.checksum, 16)) {
    return std::nullopt;
  }
  const auto nameText = Unescaped(*name);
  const auto temporaryText = Unescaped(*temporary);
  if (!nameText || !temporaryText) return std::nullopt;
  record.name = *nameText;
  record.temporary = TextPath(*temporaryText);
  return record;
}

// The folder is synced only if RemoveFile reports a removal, so that the mark does not come back
// after a power loss.
void RemoveMark(const fs::path& file) {
  if (RemoveFile(file)) SyncFolder(file.parent_path());
}

}  // namespace logstore
