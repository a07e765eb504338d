// The real relay-monitor as a child process, each run in a temporary home of
// its own, its serial line a real pseudo-terminal: what a killed, signalled
// or blocked monitor leaves on disk, and what the next start makes of it.
#include "tests/e2e/monitor_runs.h"
#include "tests/support/small_fs.h"

namespace {

using namespace monitor_runs;

TEST_F(MonitorRuns, AKilledRunsLinesComeBackAtTheNextStartByteForByte) {
  const std::string shown = RunShowing(reports_);
  EndWith(SIGKILL);
  const auto journals = JournalFiles();
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_TRUE(LogFiles().empty());

  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  // Only the new monitor's own journal is left, and it holds nothing.
  ASSERT_TRUE(WaitFor([&] { return JournalFiles().size() == 1; }));
  EXPECT_EQ(ReadFile(JournalFiles()[0]), "");
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
  EXPECT_EQ(LogFiles().size(), 1u);
}

// The line goes and comes back (the port is a link, pointed at a second
// pseudo-terminal): with the journal working the loss saves nothing, the
// journal keeps every line through it, and after a kill they all come back
// in one file.
TEST_F(MonitorRuns, ALossSavesNothingAndTheJournalKeepsEveryLineThroughIt) {
  const fs::path port = Home() / "line";
  fs::create_symlink(pty_.SlavePath(), port);
  Launch(true, port.string());
  const std::string before = Show(pty_, {reports_[0]}, JournalWith(1));

  PtyPair second;
  KeepFromChildren(second);
  fs::create_symlink(second.SlavePath(), Home() / "line.new");
  fs::rename(Home() / "line.new", port);
  pty_.CloseMaster();  // the line is lost, then it is back
  std::string after = JournalWith(CountCrLf(before) + 2);
  EXPECT_TRUE(after.starts_with(before));
  EXPECT_TRUE(LogFiles().empty());
  after = Show(second, {reports_[1], reports_[2]}, after);
  EXPECT_TRUE(
      Masked(after).ends_with(Expected({reports_[0], reports_[1], reports_[2]})
                                  .substr(Expected({reports_[0]}).size())));
  EXPECT_TRUE(LogFiles().empty());
  EndWith(SIGKILL);
  const auto journals = JournalFiles();

  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), after);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(MonitorRuns, TwoMonitorsAtOnceKeepTwoJournalsAndEachComesBackOnce) {
  const std::string first = RunShowing({reports_[0]});
  const fs::path firstJournal = JournalFiles().at(0);

  // The second one's start leaves the first one's journal alone.
  PtyPair line;
  KeepFromChildren(line);
  QProcess other;
  Launch(true, line.SlavePath(), &other);
  fs::path secondJournal;
  std::string second;
  ASSERT_TRUE(WaitFor([&] {
    for (const fs::path& j : JournalFiles()) {
      if (j != firstJournal) secondJournal = j;
    }
    second = secondJournal.empty() ? "" : ReadFile(secondJournal);
    return CountCrLf(second) >= 1;
  }));
  line.Write(reports_[1]);
  ASSERT_TRUE(WaitFor([&] {
    second = ReadFile(secondJournal);
    return CountCrLf(second) >= 2;
  }));
  EXPECT_EQ(ReadFile(firstJournal), first);
  EXPECT_TRUE(LogFiles().empty());
  ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
  EndWith(SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return other.state() == QProcess::NotRunning; }));

  Launch(false);
  WaitForRecovery({firstJournal, secondJournal}, 2);
  std::vector<std::string> contents;
  for (const fs::path& file : LogFiles()) contents.push_back(ReadFile(file));
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
}

class MonitorSignalled : public MonitorRuns,
                         public ::testing::WithParamInterface<int> {};

TEST_P(MonitorSignalled, SavesEveryLineBeforeItExitsAndLeavesNothingToRecover) {
  const std::string shown = RunShowing(reports_);
  EXPECT_EQ(EndWith(GetParam()), 128 + GetParam());
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  EXPECT_TRUE(JournalFiles().empty());

  Launch(false);
  ASSERT_TRUE(WaitFor([&] { return JournalFiles().size() == 1; }));
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(LogFiles().size(), 1u);
  EXPECT_TRUE(JournalFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, MonitorSignalled,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(MonitorRuns, ASignalWhoseSaveFailsExitsAndTheJournalKeepsTheLines) {
  std::ofstream(Logs()) << "a file where the log folder should be";
  const std::string shown = RunShowing(reports_);
  EXPECT_EQ(EndWith(SIGTERM), 1);
  const auto journals = JournalFiles();
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(ReadFile(journals[0]), shown);

  fs::remove(Logs());
  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
}

// A log folder too small for the run: the closing save fails and leaves
// nothing there, neither a torn file nor an empty one; once there is room,
// the next start writes each line once.
TEST_F(MonitorRuns, AFailedSaveLeavesNoFileAndTheNextStartWritesEachLineOnce) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(Logs(), 256 << 10); !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::vector<relaysim::MemoryCell> cells(200);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].minute = static_cast<int>(i % 60);
    cells[i].bits = static_cast<std::uint16_t>(i * 257);
  }
  const std::vector<Bytes> dumps(30, relaysim::MemoryDumpReport(cells));
  const std::string shown = RunShowing(dumps);
  ASSERT_GT(shown.size(), std::size_t{256 << 10});
  EXPECT_EQ(EndWith(SIGTERM), 1);  // the save failed: the journal keeps it
  EXPECT_EQ(Files(Logs(), ""), std::vector<fs::path>{});
  const auto journals = JournalFiles();
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(ReadFile(journals[0]), shown);

  ASSERT_EQ(disk.Grow(8 << 20), "");
  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(LogFiles().size(), 1u);
  EXPECT_TRUE(JournalFiles().empty());
}

}  // namespace
