// A save and a recovery stopped at each of their file calls in turn
// (file_calls.h), on real files in a temporary folder, and the check that
// follows every stop: each line in exactly one log file, no torn file, no
// temporary file left once the next start is done.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "logstore/atomic_save.h"
#include "logstore/file_calls.h"
#include "logstore/journal.h"
#include "logstore/journal_recovery.h"
#include "logstore/save_log_file.h"
#include "tests/support/clock_moment.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace every_call {

namespace fs = std::filesystem;
using logstore::FileCall;
using logstore::Journal;

// Lines that tell each other apart: shown before the save, and after it.
inline std::vector<std::string> Numbered(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 0; i < n; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}
// One line far longer than the save's buffer: the file is written in
// several calls, so a stop can come between them.
inline std::vector<std::string> BeforeSave() {
  std::vector<std::string> lines = Numbered("NDP2  aktīvs  before ", 40);
  lines.insert(lines.begin() + 20, "long " + std::string(1100 * 1024, 'w'));
  return lines;
}
inline const std::vector<std::string> kAfterSave = Numbered("after ", 5);

// Counts the file calls from the moment it is armed, and acts at the
// `at`-th: `Stop` decides what happens there (a kill, a failure).
struct CallCounter {
  static inline std::atomic<bool> armed{false};
  static inline std::atomic<long> calls{0};
  static inline std::atomic<long> at{0};
  // Counts from here: the calls before (a journal's start) are not the
  // save's.
  static void Arm() {
    calls = 0;
    armed = true;
  }
  // Whether this call is the `at`-th since Arm().
  static bool Count() { return armed && ++calls == at; }
};

class EveryCallTest : public testing::Test {
 protected:
  void TearDown() override { logstore::SetFileCallHook(nullptr); }

  // A monitor's journal that holds BeforeSave(), synced, as at a save.
  void ShowBeforeSave(Journal& journal) {
    for (const std::string& line : BeforeSave()) {
      journal.Add(line);
      store_.Append(line);
    }
    journal.Write();
    journal.Sync();
  }
  // The save of the window with the check box ticked, then lines shown
  // after it: every step a running monitor takes.
  void SaveThenShowMore(Journal& journal) {
    try {
      const logstore::CommitMark mark = journal.MarkForSave();
      logstore::SaveLogFile(logs_, "21.01.2010", At(10, 0, 0), store_, mark);
      journal.Saved();
      store_.Clear();
    } catch (const std::exception&) {
      journal.SaveFailed();
    }
    for (const std::string& line : kAfterSave) {
      journal.Add(line);
      store_.Append(line);
    }
    journal.Write();
    journal.Sync();
  }
  // A journal of a run that ended without saving, and, when `interrupted`,
  // a save of it that got as far as its mark: its file complete under its
  // temporary name.
  void EndedRun(bool interrupted) {
    Journal journal(state_);
    ShowBeforeSave(journal);
    if (interrupted) {
      fs::create_directories(logs_);
      const fs::path temporary = logs_ / ".saving-1-0123456789abcdef.tmp";
      WriteFile(temporary, WithCrLf(BeforeSave()));
      journal.MarkForSave().Record(temporary, "21.01.2010.10.00.00.txt");
    }
    journal.SaveFailed();  // kept for the next start
  }
  std::vector<logstore::RecoveredJournal> Recover() {
    return logstore::RecoverJournals(state_, logs_, "21.01.2010", At(14, 5, 9));
  }

  // After the next start: every line of `once` in exactly one log file,
  // every line of `atMostOnce` in one at most, nothing else, each file
  // whole, no temporary file; nothing left in the state folder.
  void ExpectEachLineOnce(const std::vector<std::string>& once,
                          const std::vector<std::string>& atMostOnce,
                          const std::string& where) {
    std::map<std::string, int> seen;
    for (const std::string& name : FileNames(logs_)) {
      EXPECT_FALSE(logstore::IsSaveTemporaryName(name)) << where << name;
      EXPECT_TRUE(name.ends_with(".txt")) << where << name;
      const std::string bytes = ReadFile(logs_ / name);
      EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n"))
          << where << name << " is torn";
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;
        ++seen[bytes.substr(at, end - at)];
        at = end + 2;
      }
    }
    for (const std::string& line : once) {
      EXPECT_EQ(seen[line], 1) << where << line.substr(0, 40);
      seen.erase(line);
    }
    for (const std::string& line : atMostOnce) {
      EXPECT_LE(seen[line], 1) << where << line;
      seen.erase(line);
    }
    for (const auto& [line, times] : seen) {
      EXPECT_EQ(times, 0) << where << "unexpected " << line.substr(0, 40);
    }
    EXPECT_EQ(FileNames(state_), std::vector<std::string>{}) << where;
  }

  // Back to nothing for the next round; the save made the log folder the
  // current directory, which Windows will not remove.
  void Empty() {
    fs::current_path(temp_.path());
    fs::remove_all(state_);
    fs::remove_all(logs_);
    store_.Clear();
  }

  TempFolder temp_;
  fs::path state_ = temp_.path() / "state";
  fs::path logs_ = temp_.path() / "kelmira";
  logstore::LogLines store_;
};

}  // namespace every_call
