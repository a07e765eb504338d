// The real relay-monitor killed by the system at chosen calls of its closing
// save and of the recovery at its start: strace makes the call deliver
// SIGKILL, as a kill -9 or a crash at that instant would. The start after
// must find each shown line in exactly one log file, every file whole.
#include <set>

#include "tests/e2e/monitor_runs.h"

namespace {

using namespace monitor_runs;

// Where the kill comes: the `when`-th call of `call` in the run.
struct KillPoint {
  const char* label;
  const char* call;
  int when;
};
void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.label; }

bool TracerWorks() {
  QProcess strace;
  strace.start("strace", {"-qq", "-o", "/dev/null", "true"});
  return strace.waitForFinished(10000) &&
         strace.exitStatus() == QProcess::NormalExit && strace.exitCode() == 0;
}

std::multiset<std::string> LinesOf(const std::string& bytes) {
  std::multiset<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.insert(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

class KilledMonitor : public MonitorRuns,
                      public ::testing::WithParamInterface<KillPoint> {
 protected:
  void SetUp() override {
    MonitorRuns::SetUp();
    if (!TracerWorks()) GTEST_SKIP() << "strace cannot trace here";
  }
  // The next launch runs under strace, killed at the parameter's call.
  void KillAtTheCall() {
    const KillPoint& p = GetParam();
    wrapper_ = {
        "strace",
        "-f",
        "-qq",
        "-o",
        "/dev/null",
        "-e",
        QString("trace=") + p.call,
        "-e",
        QString("inject=%1:signal=SIGKILL:when=%2").arg(p.call).arg(p.when)};
  }
  bool Killed() {
    return WaitFor([&] { return monitor_.state() == QProcess::NotRunning; }) &&
           monitor_.exitStatus() == QProcess::CrashExit;
  }
  std::multiset<std::string> LogLines() {
    std::multiset<std::string> lines;
    for (const fs::path& file : LogFiles())
      lines.merge(LinesOf(ReadFile(file)));
    return lines;
  }
  // A start without the tracer: once it has recovered, each shown line is
  // in exactly one whole file, and nothing else is left.
  void ExpectEachLineOnceAfterTheNextStart(const std::string& shown) {
    wrapper_.clear();
    Launch(false);
    const std::multiset<std::string> expected = LinesOf(shown);
    // Its own journal, the only one once the earlier ones are recovered.
    const std::string own = "journal-" + std::to_string(MonitorPid()) + "-";
    EXPECT_TRUE(WaitFor([&] {
      const auto journals = JournalFiles();
      return journals.size() == 1 &&
             journals[0].filename().string().starts_with(own) &&
             LogLines() == expected;
    })) << LogLines().size()
        << " lines in the log files, " << expected.size() << " shown";
    EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
    EXPECT_EQ(LogLines(), expected);
    for (const fs::path& file : LogFiles()) {
      EXPECT_TRUE(ReadFile(file).ends_with("\r\n")) << file;
    }
    EXPECT_EQ(Files(Logs(), ".tmp"), std::vector<fs::path>{});
    EXPECT_EQ(Files(Journals(), ""), std::vector<fs::path>{});
  }
};

using KilledSave = KilledMonitor;

TEST_P(KilledSave, TheNextStartHasEachLineInExactlyOneFile) {
  KillAtTheCall();
  const std::string shown = RunShowing(reports_);
  ::kill(MonitorPid(), SIGTERM);  // the closing save
  ASSERT_TRUE(Killed());
  ExpectEachLineOnceAfterTheNextStart(shown);
}

// The calls of the closing save, in their order (the first fsync is the
// journal folder's, at the start).
INSTANTIATE_TEST_SUITE_P(
    ClosingSave, KilledSave,
    ::testing::Values(KillPoint{"TheFilesSync", "fsync", 2},
                      KillPoint{"TheLogFoldersSync", "fsync", 3},
                      KillPoint{"TheMarksSync", "fsync", 4},
                      KillPoint{"TheStateFoldersSync", "fsync", 5},
                      KillPoint{"TheName", "renameat2", 1},
                      KillPoint{"TheNamesSync", "fsync", 6},
                      KillPoint{"TheJournalsEmptying", "ftruncate", 1},
                      KillPoint{"TheMarksRemoval", "fsync", 7}),
    [](const ::testing::TestParamInfo<KillPoint>& info) {
      return std::string(info.param.label);
    });

using KilledRecovery = KilledMonitor;

TEST_P(KilledRecovery, TheNextStartHasEachLineInExactlyOneFile) {
  const std::string shown = RunShowing(reports_);
  EndWith(SIGKILL);
  ASSERT_EQ(JournalFiles().size(), 1u);
  KillAtTheCall();
  Launch(false);  // recovers the killed run's journal, and is killed
  ASSERT_TRUE(Killed());
  ExpectEachLineOnceAfterTheNextStart(shown);
}

// The calls of a recovery at start, after the new journal's own folder sync.
INSTANTIATE_TEST_SUITE_P(
    Recovery, KilledRecovery,
    ::testing::Values(KillPoint{"TheFilesSync", "fsync", 2},
                      KillPoint{"TheLogFoldersSync", "fsync", 3},
                      KillPoint{"TheMarksSync", "fsync", 4},
                      KillPoint{"TheStateFoldersSync", "fsync", 5},
                      KillPoint{"TheName", "renameat2", 1},
                      KillPoint{"TheNamesSync", "fsync", 6},
                      KillPoint{"TheJournalsRemoval", "fsync", 7},
                      KillPoint{"TheMarksRemoval", "fsync", 8}),
    [](const ::testing::TestParamInfo<KillPoint>& info) {
      return std::string(info.param.label);
    });

}  // namespace
