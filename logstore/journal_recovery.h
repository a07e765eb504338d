// Recovery at start: the lines of every journal that no running monitor
// holds (a run that ended without saving: a kill, a crash, a power cut, a
// close without saving) go to a new file in the log folder, by the rules of
// any save (atomic_save.h, with a commit mark of its own); only once that
// file is on disk is the journal removed. A save that the run's end
// interrupted is finished first when its mark says its file was complete,
// and the lines it holds are not written again. Then the temporary files of
// saves that never recorded a mark are removed: their lines are in the
// journals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "logstore/commit_mark.h"

namespace logstore {

// Counts the whole lines (each ended by CR LF) of bytes given piece by
// piece: what follows the last CR LF is a torn last write and is not
// recovered.
// The checksum (commit_mark.h) of the bytes up to the last line end, and
// of those up to `probe`.
class WholeLines {
 public:
  explicit WholeLines(std::uint64_t probe = 0);
  void Feed(std::string_view piece);
  std::size_t Lines() const { return lines_; }
  // Bytes up to the end of the last whole line.
  std::uint64_t Bytes() const { return end_; }
  std::uint64_t Checksum() const { return endChecksum_; }
  // Whether `probe` bytes were fed; the checksum of those and the whole
  // lines among them.
  bool ReachedProbe() const { return reachedProbe_; }
  std::uint64_t ProbeChecksum() const { return probeChecksum_; }
  std::size_t LinesToProbe() const { return linesToProbe_; }

 private:
  std::uint64_t seen_ = 0;
  std::uint64_t end_ = 0;
  std::size_t lines_ = 0;
  bool afterCr_ = false;
  std::uint64_t checksum_ = kChecksumStart;
  std::uint64_t endChecksum_ = kChecksumStart;
  std::uint64_t probe_ = 0;
  bool reachedProbe_ = true;
  std::uint64_t probeChecksum_ = kChecksumStart;
  std::size_t linesToProbe_ = 0;
};

struct RecoveredJournal {
  std::filesystem::path journal;
  std::size_t lines = 0;       // whole lines no save had written
  std::filesystem::path file;  // the file they went to, when written
  // A save under way when the run ended, whose file was complete: it took
  // its name now.
  std::filesystem::path finished;
  std::size_t finishedLines = 0;
  std::string error;  // why the journal stays, when it does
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
