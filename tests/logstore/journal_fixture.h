// A state folder and a log folder of one journal test, in a fresh temporary
// folder, and what their files must hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "logstore/journal.h"
#include "logstore/journal_file.h"
#include "logstore/journal_recovery.h"
#include "logstore/save_log_file.h"
#include "tests/support/clock_moment.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace journal_test {

namespace fs = std::filesystem;
using logstore::Journal;
using logstore::JournalFile;
using logstore::RecoveredJournal;
using logstore::RecoverJournals;
using logstore::WholeLines;

inline void AddChunk(Journal& journal, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) journal.Add(line);
  journal.Write();
}

// Whether some other open file could take the journal's lock now.
inline bool Held(const fs::path& path) {
  JournalFile other;
  other.OpenExisting(path);
  return !other.TryLock();
}

inline const std::vector<std::string> kFirst = {
    "NDP2  aktīvs  21.01.2010 14:05:09", "NDP2  активный  21.01.2010 14:05:09"};
inline const std::vector<std::string> kSecond = {" STOP kontroles", ""};

class JournalTest : public testing::Test {
 protected:
  TempFolder temp_;
  fs::path state_ = temp_.path() / "state" / "relay-monitor";
  fs::path logs_ = temp_.path() / "kelmira";
  const std::tm moment_ = At(14, 5, 9);
  const char* date_ = "21.01.2010";

  std::vector<RecoveredJournal> Recover() {
    return RecoverJournals(state_, logs_, date_, moment_);
  }
};

}  // namespace journal_test
