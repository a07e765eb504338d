// The journal and its recovery on real files in temporary folders.
#include "logstore/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "logstore/journal_file.h"
#include "logstore/journal_recovery.h"
#include "logstore/save_log_file.h"
#include "tests/support/small_fs.h"
#include "tests/support/sync_failing_fs.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using logstore::Journal;
using logstore::JournalFile;
using logstore::RecoveredJournal;
using logstore::RecoverJournals;
using logstore::WholeLines;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string WithCrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::tm At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

void AddChunk(Journal& journal, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) journal.Add(line);
  journal.Write();
}

// Whether some other open file could take the journal's lock now.
bool Held(const fs::path& path) {
  JournalFile other;
  other.OpenExisting(path);
  return !other.TryLock();
}

const std::vector<std::string> kFirst = {"NDP2  aktīvs  21.01.2010 14:05:09",
                                         "NDP2  активный  21.01.2010 14:05:09"};
const std::vector<std::string> kSecond = {" STOP kontroles", ""};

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

// --- Writing ----------------------------------------------------------------

TEST_F(JournalTest, HoldsEachChunkInTheBytesOfASaveOnceItIsWritten) {
  Journal journal(state_);
  ASSERT_TRUE(journal.Working());
  EXPECT_TRUE(logstore::IsJournalName(journal.Path().filename().string()));
  EXPECT_EQ(journal.Path().parent_path(), state_);
  for (const std::string& line : kFirst) journal.Add(line);
  EXPECT_EQ(ReadFile(journal.Path()), "");  // gathered, not yet written
  journal.Write();
  EXPECT_EQ(ReadFile(journal.Path()), WithCrLf(kFirst));
  EXPECT_TRUE(journal.NeedsSync());
  AddChunk(journal, kSecond);
  EXPECT_EQ(ReadFile(journal.Path()), WithCrLf(kFirst) + WithCrLf(kSecond));
  journal.Sync();
  EXPECT_FALSE(journal.NeedsSync());
  EXPECT_FALSE(journal.FailureToTell());
}

TEST_F(JournalTest, ASaveEmptiesItAndLaterLinesStartAgainAtTheTop) {
  Journal journal(state_);
  AddChunk(journal, kFirst);
  journal.Add("gathered before the save, so in the saved file");
  journal.Saved();
  EXPECT_EQ(ReadFile(journal.Path()), "");
  EXPECT_FALSE(journal.NeedsSync());
  AddChunk(journal, kSecond);
  EXPECT_EQ(ReadFile(journal.Path()), WithCrLf(kSecond));
}

TEST_F(JournalTest, SyncsAtMostOnceASecond) {
  Journal journal(state_);
  const auto t0 = Journal::Clock::now();
  EXPECT_EQ(journal.SyncDelay(t0), Journal::Clock::duration::zero());
  AddChunk(journal, kFirst);
  journal.Sync(t0);
  AddChunk(journal, kSecond);
  EXPECT_EQ(journal.SyncDelay(t0 + std::chrono::milliseconds(300)),
            std::chrono::milliseconds(700));
  EXPECT_EQ(journal.SyncDelay(t0 + std::chrono::milliseconds(1000)),
            Journal::Clock::duration::zero());
}

TEST_F(JournalTest, IsLockedWhileItsMonitorRunsAndEachMonitorHasItsOwn) {
  Journal one(state_);
  Journal two(state_);
  ASSERT_TRUE(one.Working() && two.Working());
  EXPECT_NE(one.Path(), two.Path());
  EXPECT_TRUE(Held(one.Path()));
  EXPECT_TRUE(Held(two.Path()));
  AddChunk(one, kFirst);
  one.Finish();
  EXPECT_FALSE(Held(one.Path()));
  EXPECT_EQ(FileNames(state_),
            (std::vector<std::string>{
                std::min(one.Path(), two.Path()).filename().string(),
                std::max(one.Path(), two.Path()).filename().string()}));
}

TEST_F(JournalTest, EndsRemovedWhenEmptyAndKeptWithLinesNoSaveWrote) {
  const fs::path emptyPath = [&] {
    Journal journal(state_);
    AddChunk(journal, kFirst);
    journal.Saved();
    return journal.Path();
  }();
  EXPECT_FALSE(fs::exists(emptyPath));
  const fs::path keptPath = [&] {
    Journal journal(state_);
    AddChunk(journal, kFirst);
    journal.Add(kSecond[0]);  // gathered only: written at the failed save
    journal.SaveFailed();
    return journal.Path();
  }();
  EXPECT_EQ(ReadFile(keptPath), WithCrLf(kFirst) + WithCrLf({kSecond[0]}));
}

TEST_F(JournalTest, ReadOnlyStateFolderStopsTheJournalAndSaysSoOnce) {
  SmallFilesystem disk;
  fs::create_directories(state_.parent_path());
  if (std::string why = disk.Mount(state_, 1 << 20, true); !why.empty()) {
    GTEST_SKIP() << why;
  }
  Journal journal(state_);
  EXPECT_FALSE(journal.Working());
  EXPECT_EQ(journal.FailureToTell(), "File access denied");
  EXPECT_FALSE(journal.FailureToTell());
  AddChunk(journal, kFirst);
  journal.Saved();  // tried again, fails again: not told again
  EXPECT_FALSE(journal.Working());
  EXPECT_FALSE(journal.FailureToTell());
  EXPECT_TRUE(FileNames(state_).empty());
}

TEST_F(JournalTest, FullDiskStopsTheJournalUntilASaveEmptiesIt) {
  SmallFilesystem disk;
  fs::create_directories(state_.parent_path());
  if (std::string why = disk.Mount(state_, 64 << 10); !why.empty()) {
    GTEST_SKIP() << why;
  }
  Journal journal(state_);
  ASSERT_TRUE(journal.Working());
  const std::string line(1000, 'x');
  for (int i = 0; i < 200 && journal.Working(); ++i) AddChunk(journal, {line});
  EXPECT_FALSE(journal.Working());
  EXPECT_EQ(journal.FailureToTell(), "Disk full");
  AddChunk(journal, kFirst);  // not taken: the disk is full
  journal.Saved();
  EXPECT_TRUE(journal.Working());
  AddChunk(journal, kSecond);
  EXPECT_EQ(ReadFile(journal.Path()), WithCrLf(kSecond));
  EXPECT_FALSE(journal.FailureToTell());
}

// --- Whole lines ------------------------------------------------------------

TEST(WholeLinesTest, AnySplitIntoPiecesCountsAsTheWholeDoes) {
  const std::string bytes = "a\r\n\r\r\nb\rc\nd\r\n\r\n\rtorn\r";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    WholeLines split;
    split.Feed(std::string_view(bytes).substr(0, cut));
    split.Feed(std::string_view(bytes).substr(cut));
    EXPECT_EQ(split.Lines(), 4u) << cut;
    EXPECT_EQ(split.Bytes(), bytes.size() - 6) << cut;
  }
}

// --- Recovery ---------------------------------------------------------------

struct ContentCase {
  const char* label;
  std::string journal;
  std::string recovered;  // empty: no file
  std::size_t lines;
};
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.label; }

class RecoveryContentTest : public JournalTest,
                            public testing::WithParamInterface<ContentCase> {};

TEST_P(RecoveryContentTest, WritesTheWholeLinesAndRemovesTheJournal) {
  const ContentCase& c = GetParam();
  fs::create_directories(state_);
  const fs::path journal = state_ / "journal-1-0123456789abcdef.log";
  WriteFile(journal, c.journal);
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].journal, journal);
  EXPECT_EQ(results[0].error, "");
  EXPECT_EQ(results[0].lines, c.lines);
  EXPECT_FALSE(fs::exists(journal));
  if (c.recovered.empty()) {
    EXPECT_TRUE(results[0].file.empty());
    EXPECT_TRUE(FileNames(logs_).empty());
  } else {
    EXPECT_EQ(results[0].file, logs_ / "21.01.2010.14.05.09.txt");
    EXPECT_EQ(ReadFile(results[0].file), c.recovered);
  }
  EXPECT_TRUE(Recover().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Contents, RecoveryContentTest,
    testing::Values(
        ContentCase{"WholeLines", WithCrLf(kFirst), WithCrLf(kFirst), 2},
        ContentCase{"TornLastLine", WithCrLf(kFirst) + "NDP2  akt",
                    WithCrLf(kFirst), 2},
        ContentCase{"TornBetweenCrAndLf", WithCrLf(kFirst) + "x\r",
                    WithCrLf(kFirst), 2},
        ContentCase{"LoneCrAndLfInsideALine", "a\rb\nc\r\n", "a\rb\nc\r\n", 1},
        ContentCase{"Binary", std::string("\0\xff\x01\r\n\x7f\0", 7),
                    std::string("\0\xff\x01\r\n", 5), 1},
        ContentCase{"NoWholeLine", "no line end", "", 0},
        ContentCase{"Empty", "", "", 0}),
    [](const testing::TestParamInfo<ContentCase>& info) {
      return std::string(info.param.label);
    });

TEST_F(JournalTest, RecoveredFileIsByteForByteWhatASaveWrites) {
  logstore::LogLines store;
  std::vector<std::string> lines = kFirst;
  lines.push_back(std::string(3 << 20, 'w'));  // longer than a read piece
  lines.push_back(" STOP kontroles");
  for (const std::string& line : lines) store.Append(line);
  const fs::path saved =
      logstore::SaveLogFile(temp_.path() / "saved", date_, moment_, store);
  {
    Journal journal(state_);
    AddChunk(journal, lines);
    journal.Add("torn");
    journal.SaveFailed();
    std::ofstream(journal.Path(), std::ios::binary | std::ios::app) << "torn";
  }
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].lines, lines.size() + 1);
  EXPECT_EQ(ReadFile(results[0].file),
            ReadFile(saved) + "torn\r\n");  // the torn copy is left out
}

TEST_F(JournalTest, JournalOfARunningMonitorIsLeftAlone) {
  Journal running(state_);
  AddChunk(running, kFirst);
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(ReadFile(running.Path()), WithCrLf(kFirst));
  EXPECT_FALSE(fs::exists(logs_));
}

TEST_F(JournalTest, TwoEndedMonitorsGiveTwoFilesEachRecoveredOnce) {
  for (const auto& lines : {kFirst, kSecond}) {
    Journal journal(state_);
    AddChunk(journal, lines);
    journal.SaveFailed();
  }
  const auto results = Recover();
  ASSERT_EQ(results.size(), 2u);
  std::vector<std::string> contents;
  for (const RecoveredJournal& r : results) {
    EXPECT_EQ(r.error, "");
    contents.push_back(ReadFile(r.file));
  }
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {WithCrLf(kFirst), WithCrLf(kSecond)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
  EXPECT_EQ(FileNames(logs_),
            (std::vector<std::string>{"21.01.2010.14.05.09-2.txt",
                                      "21.01.2010.14.05.09.txt"}));
  EXPECT_TRUE(FileNames(state_).empty());
  EXPECT_TRUE(Recover().empty());
}

TEST_F(JournalTest, BlockedLogFolderKeepsTheJournalForTheNextStart) {
  {
    Journal journal(state_);
    AddChunk(journal, kFirst);
    journal.SaveFailed();
  }
  WriteFile(logs_, "a file where the log folder should be");
  auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "Invalid filename");
  EXPECT_TRUE(results[0].file.empty());
  EXPECT_TRUE(fs::exists(results[0].journal));
  fs::remove(logs_);
  results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "");
  EXPECT_EQ(ReadFile(results[0].file), WithCrLf(kFirst));
}

TEST_F(JournalTest, FullLogDiskLeavesNoPartFileAndKeepsTheJournal) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(logs_, 64 << 10); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::vector<std::string> lines(200, std::string(1000, 'y'));
  {
    Journal journal(state_);
    AddChunk(journal, lines);
    journal.SaveFailed();
  }
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "Disk full");
  EXPECT_TRUE(FileNames(logs_).empty());
  EXPECT_EQ(ReadFile(results[0].journal), WithCrLf(lines));
}

TEST_F(JournalTest, ForeignFilesBesideTheJournalsAreLeftAlone) {
  fs::create_directories(state_ / "journal-2-folder.log");
  WriteFile(state_ / "notes.txt", "a\r\n");
  WriteFile(state_ / ".journal-3-0123456789abcdef.new", "");
  fs::create_symlink(state_ / "notes.txt", state_ / "journal-4-link.log");
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(FileNames(state_).size(), 4u);
  EXPECT_FALSE(fs::exists(logs_));
}

TEST_F(JournalTest, MissingStateFolderRecoversNothing) {
  EXPECT_TRUE(Recover().empty());
}

// --- Synced saves -----------------------------------------------------------

TEST_F(JournalTest, SaveWhoseSyncFailsIsAnInputOutputError) {
  SyncFailingFilesystem disk;
  if (std::string why = disk.Mount(logs_, temp_.path() / "below");
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  logstore::LogLines store;
  const std::string line(1000, 'z');
  for (int i = 0; i < 16 * 1024; ++i) store.Append(line);  // 16 MB
  try {
    logstore::SaveLogFile(logs_, date_, moment_, store);
    ADD_FAILURE() << "the save reported success";
  } catch (const ioerror::EInOutError& e) {
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

}  // namespace
