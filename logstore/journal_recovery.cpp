#include "logstore/journal_recovery.h"

#include <algorithm>
#include <memory>
#include <set>
#include <system_error>

#include "ioerror/io_error.h"
#include "logstore/atomic_save.h"
#include "logstore/commit_mark.h"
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

// Reads `journal` piece by piece from `from` up to `end`, handing each piece
// to `take`.
template <typename Take>
void ReadUpTo(JournalFile& journal, std::uint64_t from, std::uint64_t end,
              Take&& take) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
  for (std::uint64_t at = from; at < end;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, end - at));
    const std::size_t got = journal.ReadAt(at, buffer.get(), want);
    if (got == 0) break;
    take(std::string_view(buffer.get(), got));
    at += got;
  }
}

// A save's file that its mark says is complete under its temporary name
// takes its name now; one already named under both (a kill between the two
// steps of a link) loses the temporary one.
std::filesystem::path Finish(const MarkRecord& mark) {
  std::error_code missing;
  const auto status = fs::symlink_status(mark.temporary, missing);
  if (!fs::is_regular_file(status)) return {};
  const fs::path folder = mark.temporary.parent_path();
  if (fs::hard_link_count(mark.temporary, missing) > 1) {
    RemoveFile(mark.temporary);
    SyncFolder(folder);
    return {};
  }
  fs::path path = ClaimFreeName(mark.temporary, folder, mark.name);
  SyncFolder(folder);
  return path;
}

void RecoverOne(JournalFile& journal, RecoveredJournal& result,
                const fs::path& logDirectory, std::string_view dateText,
                const std::tm& moment) {
  const fs::path markPath = MarkPathOf(result.journal);
  const std::optional<MarkRecord> mark = ReadMark(markPath);
  WholeLines whole(mark ? mark->covers : 0);
  ReadUpTo(journal, 0, journal.Size(),
           [&whole](std::string_view piece) { whole.Feed(piece); });
  // A mark counts for the journal it was recorded for: one emptied and
  // written anew since does not hold those bytes.
  std::uint64_t skip = 0;
  std::size_t linesSaved = 0;
  if (mark && whole.ReachedProbe() && whole.ProbeChecksum() == mark->checksum) {
    result.finished = Finish(*mark);
    skip = mark->covers;
    linesSaved = whole.LinesToProbe();
    if (!result.finished.empty()) result.finishedLines = linesSaved;
  }
  result.lines = whole.Lines() - std::min(linesSaved, whole.Lines());
  if (skip < whole.Bytes()) {
    std::error_code ignored;
    fs::path folder = fs::absolute(logDirectory, ignored);
    if (folder.empty()) folder = logDirectory;
    if (!fs::is_directory(folder, ignored)) {
      try {
        CreateFolder(folder);
      } catch (const std::exception&) {
        // Shows as the failure to create the file.
      }
    }
    result.file = WriteLogFile(
        folder, LogFileName(dateText, moment),
        [&journal, skip, end = whole.Bytes()](NewFile& out) {
          ReadUpTo(journal, skip, end, [&out](std::string_view piece) {
            out.Write(piece.data(), piece.size());
          });
        },
        CommitMark(markPath, whole.Bytes(), whole.Checksum()));
  }
  // The journal goes first: a start between the two finds a mark without a
  // journal, which it removes.
  RemoveFile(result.journal);
  SyncFolder(result.journal.parent_path());
  fs::path draft = markPath;
  draft += ".new";
  RemoveFile(draft);
  RemoveMark(markPath);
}

// What killed saves and recoveries left behind: marks (and their drafts)
// whose journal is gone, and in the log folder the temporary files that no
// mark names and no running save holds.
void RemoveLeftovers(const fs::path& journalFolder,
                     const fs::path& logDirectory) {
  std::set<fs::path> named;
  std::error_code error;
  bool removed = false;
  for (fs::directory_iterator it(journalFolder, error), end;
       !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    const bool draft = IsMarkDraftName(name);
    if (!draft && !IsMarkName(name)) continue;
    fs::path journal = draft ? path.parent_path() / path.stem() : path;
    journal.replace_extension(".log");
    try {
      std::error_code missing;
      if (!fs::exists(fs::symlink_status(journal, missing))) {
        removed = RemoveFile(path) || removed;
      } else if (!draft) {
        if (const auto mark = ReadMark(path)) {
          named.insert(mark->temporary.filename());
        }
      }
    } catch (const std::exception&) {
      // Tried again at the next start.
    }
  }
  try {
    if (removed) SyncFolder(journalFolder);
  } catch (const std::exception&) {
  }
  removed = false;
  for (fs::directory_iterator it(logDirectory, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path& path = it->path();
    if (!IsSaveTemporaryName(path.filename().string()) ||
        named.contains(path.filename())) {
      continue;
    }
    try {
      JournalFile file;
      file.OpenExisting(path);
      if (!file.TryLock()) continue;  // a save of a running monitor
      file.Close();
      removed = RemoveFile(path) || removed;
    } catch (const std::exception&) {
    }
  }
  try {
    if (removed) SyncFolder(logDirectory);
  } catch (const std::exception&) {
  }
}

}  // namespace

WholeLines::WholeLines(std::uint64_t probe)
    : probe_(probe), reachedProbe_(probe == 0) {}

void WholeLines::Feed(std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    checksum_ = (checksum_ ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const std::uint64_t at = seen_ + i + 1;
    if (c == '\n' && afterCr_) {
      ++lines_;
      end_ = at;
      endChecksum_ = checksum_;
    }
    afterCr_ = c == '\r';
    if (at == probe_) {
      reachedProbe_ = true;
      probeChecksum_ = checksum_;
      linesToProbe_ = lines_;
    }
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
      // A file written before the failure stays: the mark it recorded
      // keeps its lines from coming back.
      result.error = e.what();
    }
    results.push_back(std::move(result));
  }
  RemoveLeftovers(journalFolder, logDirectory);
  return results;
}

}  // namespace logstore
