// The journal and its recovery on real files in temporary folders, on every
// platform.
#include "tests/logstore/journal_fixture.h"

namespace journal_test {
namespace {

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
  // Write() puts the lines into the file, but they still wait for Sync(); NeedsSync() is true
  // between the two.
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
  // The second is counted from the last sync, at t0: 300 ms later 1000 - 300 = 700 ms remain, and
  // at 1000 ms the wait is over. Passing the times in keeps the test free of sleeps.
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
  // Held() opens the path a second time within this same process, so the lock has to belong to the
  // open file, not to the process.
  EXPECT_TRUE(Held(one.Path()));
  EXPECT_TRUE(Held(two.Path()));
  AddChunk(one, kFirst);
  one.Finish();
  EXPECT_FALSE(Held(one.Path()));
  // Finish() gives up the lock but leaves the file, which holds lines. The names are compared in
  // sorted order, and which of the two comes first is not known beforehand, hence min and max.
  EXPECT_EQ(FileNames(state_),
            (std::vector<std::string>{
                std::min(one.Path(), two.Path()).filename().string(),
                std::max(one.Path(), two.Path()).filename().string()}));
}

TEST_F(JournalTest, EndsRemovedWhenEmptyAndKeptWithLinesNoSaveWrote) {
  // The journal is destroyed when the lambda returns, after its path has been copied out, so the
  // check that follows sees what the destructor left on disk.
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

// --- Whole lines ------------------------------------------------------------

TEST(WholeLinesTest, AnySplitIntoPiecesCountsAsTheWholeDoes) {
  // The lines are "a", "\r", "b\rc\nd" and "", since only a CR directly followed by an LF ends a
  // line. They take 15 of the 21 bytes; the tail "\rtorn\r" is the 6 left out.
  const std::string bytes = "a\r\n\r\r\nb\rc\nd\r\n\r\n\rtorn\r";
  // Every cut from 0 to 21 is tried, so some fall between a CR and its LF: the counter must
  // remember a trailing CR from one piece to the next. The cuts at both ends feed an empty piece.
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
  // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* label;
  std::string journal;
  std::string recovered;  // empty: no file
  std::size_t lines;
};
// GoogleTest finds this by argument-dependent lookup and prints the label in place of the struct's
// raw bytes.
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
  // A journal without a whole line is still reported and removed, but makes no log file.
  if (c.recovered.empty()) {
    EXPECT_TRUE(results[0].file.empty());
    EXPECT_TRUE(FileNames(logs_).empty());
  } else {
    EXPECT_EQ(results[0].file, logs_ / "21.01.2010.14.05.09.txt");
    EXPECT_EQ(ReadFile(results[0].file), c.recovered);
  }
  EXPECT_TRUE(Recover().empty());
}

// The binary case passes explicit lengths because its bytes begin with a NUL, at which a plain
// literal would end: of its 7 bytes the first 5, up to the line end, are recovered and the last 2
// dropped.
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
    // SaveFailed() has already written the added "torn" as a whole line; these four bytes are
    // appended past the journal, without a line end, as a write cut short would leave them.
    std::ofstream(journal.Path(), std::ios::binary | std::ios::app) << "torn";
  }
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  // The list holds 2 + 2 = 4 lines, and the added "torn" makes 5.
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
  // Both files are named for the same moment, so the second one gets "-2"; it is listed first
  // because '-' comes before '.' in ASCII.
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
  // A plain file at the folder's path keeps the folder from being made, so the recovery fails
  // before a log file exists.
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

TEST_F(JournalTest, ForeignFilesBesideTheJournalsAreLeftAlone) {
  // A folder is not taken for a journal, though its name has a journal's prefix and ending.
  fs::create_directories(state_ / "journal-2-folder.log");
  WriteFile(state_ / "notes.txt", "a\r\n");
  WriteFile(state_ / ".journal-3-0123456789abcdef.new", "");
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(FileNames(state_).size(), 3u);
  EXPECT_FALSE(fs::exists(logs_));
}

TEST_F(JournalTest, MissingStateFolderRecoversNothing) {
  EXPECT_TRUE(Recover().empty());
}

}  // namespace
}  // namespace journal_test
