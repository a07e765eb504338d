// Recovery at start: the lines of every journal that no running monitor
// holds (a run that ended without saving: a kill, a crash, a power cut, a
// close without saving) go to a new file in the log folder, by the rules of
// any save; only once that file is on disk is the journal removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace logstore {

// Counts the whole lines (each ended by CR LF) of bytes given piece by
// piece: what follows the last CR LF is a torn last write and is not
// recovered.
class WholeLines {
 public:
  void Feed(std::string_view piece);
  std::size_t Lines() const { return lines_; }
  // Bytes up to the end of the last whole line.
  std::uint64_t Bytes() const { return end_; }

 private:
  std::uint64_t seen_ = 0;
  std::uint64_t end_ = 0;
  std::size_t lines_ = 0;
  bool afterCr_ = false;
};

struct RecoveredJournal {
  std::filesystem::path journal;
  std::size_t lines = 0;       // whole lines found
  std::filesystem::path file;  // the file written, when it was
  std::string error;           // why not, when not; the journal stays
};

// Recovers the journals in `journalFolder` that no running monitor holds,
// oldest first, into new files in `logDirectory` named after `dateText` and
// `moment`. A journal without a whole line is removed and gives no file.
// Never throws for a journal: each one's failure is in its result.
std::vector<RecoveredJournal> RecoverJournals(
    const std::filesystem::path& journalFolder,
    const std::filesystem::path& logDirectory, std::string_view dateText,
    const std::tm& moment);

}  // namespace logstore
