#include "logstore/journal_recovery.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "ioerror/io_error.h"
#include "logstore/journal.h"
#include "logstore/journal_file.h"
#include "logstore/save_log_file.h"

namespace logstore {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

struct Found {
  fs::path path;
  fs::file_time_type written;
};

std::vector<Found> JournalsIn(const fs::path& folder) {
  std::vector<Found> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& path = it->path();
    if (!IsJournalName(path.filename().string())) continue;
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    found.push_back({path, it->last_write_time(ignored)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.written != b.written ? a.written < b.written : a.path < b.path;
  });
  return found;
}

// Reads `journal` piece by piece up to `end`, handing each piece to `take`.
template <typename Take>
void ReadUpTo(JournalFile& journal, std::uint64_t end, Take&& take) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  for (std::uint64_t at = 0; at < end;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at));
    const std::size_t got = journal.ReadAt(at, buffer.get(), want);
    if (got == 0) break;
    take(std::string_view(buffer.get(), got));
    at += got;
  }
}

// A new file in the log folder, by the rules of a save: the name of the
// clock reading, created exclusively, "-2", "-3", ... when taken.
fs::path CreateLogFile(const fs::path& folder, std::string_view dateText,
                       const std::tm& moment, JournalFile& file) {
  std::error_code ignored;
  if (!fs::is_directory(folder, ignored)) fs::create_directory(folder, ignored);
  for (int copy = 1;; ++copy) {
    const std::string name = LogFileName(dateText, moment, copy);
    fs::path path = folder / std::u8string(name.begin(), name.end());
    if (file.CreateNew(path)) return path;
  }
}

void RecoverOne(JournalFile& journal, RecoveredJournal& result,
                const fs::path& logDirectory, std::string_view dateText,
                const std::tm& moment) {
  WholeLines whole;
  ReadUpTo(journal, journal.Size(),
           [&whole](std::string_view piece) { whole.Feed(piece); });
  result.lines = whole.Lines();
  if (result.lines > 0) {
    std::error_code ignored;
    fs::path folder = fs::absolute(logDirectory, ignored);
    if (folder.empty()) folder = logDirectory;
    JournalFile out;
    const fs::path written = CreateLogFile(folder, dateText, moment, out);
    try {
      ReadUpTo(journal, whole.Bytes(), [&out](std::string_view piece) {
        out.Write(piece.data(), piece.size());
      });
      out.Sync();
      out.Close();
      SyncFolder(folder);
    } catch (...) {
      // The journal still holds every line; a part of them in the log
      // folder would only come back twice.
      out = JournalFile();
      fs::remove(written, ignored);
      throw;
    }
    result.file = written;
  }
  std::error_code ignored;
  fs::remove(result.journal, ignored);
  try {
    SyncFolder(result.journal.parent_path());
  } catch (const std::exception&) {
    // The lines are on disk in the log folder either way.
  }
}

}  // namespace

void WholeLines::Feed(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (c == '\n' && afterCr_) {
      ++lines_;
      end_ = seen_ + i + 1;
    }
    afterCr_ = c == '\r';
  }
  seen_ += piece.size();
}

std::vector<RecoveredJournal> RecoverJournals(const fs::path& journalFolder,
                                              const fs::path& logDirectory,
                                              std::string_view dateText,
                                              const std::tm& moment) {
  std::vector<RecoveredJournal> results;
  for (const Found& found : JournalsIn(journalFolder)) {
    RecoveredJournal result;
    result.journal = found.path;
    try {
      JournalFile journal;
      journal.OpenExisting(found.path);
      // Held: a running monitor's. No longer there under that name: another
      // starting monitor has just recovered it.
      if (!journal.TryLock() || !journal.IsAt(found.path)) continue;
      RecoverOne(journal, result, logDirectory, dateText, moment);
    } catch (const std::exception& e) {
      result.file.clear();
      result.error = e.what();
    }
    results.push_back(std::move(result));
  }
  return results;
}

}  // namespace logstore
