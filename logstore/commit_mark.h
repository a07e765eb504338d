// The commit mark: a small record beside a journal ("journal-....mark",
// never in the log folder and never in a log file's bytes) that ties a save
// to the journal. It says that the journal's first `covers` bytes (their
// checksum given) are in the file under the temporary name `temporary` in
// the log folder, complete and on disk, and which name that file takes.
//
// A save records it after its file is on disk under the temporary name and
// before the file takes its final name, and removes it once the journal is
// emptied. A start that finds a mark whose checksum matches its journal
// knows the save got that far: it finishes the file when it still has its
// temporary name, and recovers only the journal's bytes past `covers`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace logstore {

// FNV-1a, 64 bits: enough to tell a journal emptied and written anew from
// the one a mark was recorded for.
inline constexpr std::uint64_t kChecksumStart = 14695981039346656037ull;
std::uint64_t Checksum(std::string_view bytes,
                       std::uint64_t checksum = kChecksumStart);

struct MarkRecord {
  std::filesystem::path temporary;
  std::string name;  // the file's name in the log folder; "-2", ... if taken
  std::uint64_t covers = 0;
  std::uint64_t checksum = 0;
};

// The mark of the journal at `journal`.
std::filesystem::path MarkPathOf(const std::filesystem::path& journal);
bool IsMarkName(std::string_view fileName);
// The name under which a mark is written before it replaces the last one.
bool IsMarkDraftName(std::string_view fileName);

// What a save records for the journal, made by the journal (Journal::
// MarkForSave) or by a recovery. An empty mark records nothing: no journal
// holds the lines.
class CommitMark {
 public:
  using Failed = std::function<void(const std::exception&)>;

  CommitMark() = default;
  // `failed`: takes a failure to record, and the save goes on without the
  // mark; without it the failure is thrown and the save fails.
  CommitMark(std::filesystem::path file, std::uint64_t covers,
             std::uint64_t checksum, Failed failed = {});

  bool Empty() const { return file_.empty(); }
  const std::filesystem::path& File() const { return file_; }

  // Puts the record on disk, with its folder's entry. False when it could
  // not and `failed` took the failure.
  bool Record(const std::filesystem::path& temporary,
              std::string_view name) const;
  // Takes a recorded mark back (a save that failed after recording it):
  // false when it could not, and the temporary file must then stay for the
  // next start to finish.
  bool Withdraw() const noexcept;

 private:
  std::filesystem::path file_;
  std::uint64_t covers_ = 0;
  std::uint64_t checksum_ = 0;
  Failed failed_;
};

// The record in `file`; none when there is no file or it is not a whole
// record.
std::optional<MarkRecord> ReadMark(const std::filesystem::path& file);

// Removes the mark and puts its folder's entries on disk; nothing when there
// is none. Throws ioerror::EInOutError.
void RemoveMark(const std::filesystem::path& file);

}  // namespace logstore
