// At start: the journals of earlier runs that ended without saving go to the
// log folder. What went where (or why not) comes back as texts in the
// language of the moment, for the window's boxes and the service's events
// alike.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "i18n/texts.h"
#include "station/clock_text.h"

namespace station {

struct RecoveredFile {
  std::string text;  // what went to the file, full stop not yet added
  std::filesystem::path file;
};

struct EarlierRuns {
  // A save the end of a run interrupted, finished now; the lines no save
  // had written, in a file of their own.
  std::vector<RecoveredFile> recovered;
  // A journal that could not be written out: it stays for the next start.
  std::vector<std::string> failures;
  bool Empty() const { return recovered.empty() && failures.empty(); }
};

EarlierRuns RecoverEarlierRuns(const std::filesystem::path& journalFolder,
                               const std::filesystem::path& logDirectory,
                               i18n::Language language, const ClockText& now);

// The texts joined for one message, each but the last ended by its full
// stop.
std::string JoinedTexts(const std::vector<std::string>& texts);

}  // namespace station
