// The real relay-monitor, and relay-monitord with no view at all, killed by
// the system at chosen calls of the closing save and of the recovery at the
// start: strace makes the call deliver SIGKILL, as a kill -9 or a crash at
// that instant would. The start after must find each shown line in exactly
// one log file, every file whole.
#include <set>

#include "tests/e2e/monitor_runs.h"
#include "tests/support/journal_socket.h"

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
    std::multiset<std::string> expected = LinesOf(shown);
    // Its own journal, the only one once the earlier ones are recovered.
    const std::string own = "journal-" + std::to_string(MonitorPid()) + "-";
    // The service starts a run of its own: its start line is in its journal
    // and goes to a file of its own at the stop.
    const std::size_t ownLines = service_ ? 1 : 0;
    std::string ownBytes;
    EXPECT_TRUE(WaitFor([&] {
      const auto journals = JournalFiles();
      if (journals.size() != 1 ||
          !journals[0].filename().string().starts_with(own)) {
        return false;
      }
      ownBytes = ReadFile(journals[0]);
      return CountCrLf(ownBytes) == ownLines && LogLines() == expected;
    })) << LogLines().size()
        << " lines in the log files, " << expected.size() << " shown";
    expected.merge(LinesOf(ownBytes));
    EXPECT_EQ(EndWith(SIGTERM), service_ ? 0 : 128 + SIGTERM);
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

// The same for the service, which has no view.
class KilledServiceMonitor : public KilledMonitor {
 protected:
  void SetUp() override {
#ifndef RELAY_MONITORD
    GTEST_SKIP() << "no relay-monitord in this build";
#endif
    // Its events must not reach a system journal running here.
    if (!JournalSocket::Unavailable().empty() &&
        fs::exists("/run/systemd/journal/socket")) {
      GTEST_SKIP() << "a system journal runs here";
    }
    service_ = true;
    KilledMonitor::SetUp();
  }
};

using KilledServiceSave = KilledServiceMonitor;

TEST_P(KilledServiceSave, TheNextStartHasEachLineInExactlyOneFile) {
  KillAtTheCall();
  const std::string shown = RunShowing(reports_);
  ::kill(MonitorPid(), SIGTERM);  // the closing save
  ASSERT_TRUE(Killed());
  ExpectEachLineOnceAfterTheNextStart(shown);
}

using KilledServiceRecovery = KilledServiceMonitor;

TEST_P(KilledServiceRecovery, TheNextStartHasEachLineInExactlyOneFile) {
  const std::string shown = RunShowing(reports_);
  EndWith(SIGKILL);
  ASSERT_EQ(JournalFiles().size(), 1u);
  KillAtTheCall();
  Launch(false);  // recovers the killed run's journal, and is killed
  ASSERT_TRUE(Killed());
  ExpectEachLineOnceAfterTheNextStart(shown);
}

// The calls of the closing save, in their order (the first fsync is the
// journal folder's, at the start).
const auto kClosingSaveCalls = ::testing::Values(
    KillPoint{"TheFilesSync", "fsync", 2},
    KillPoint{"TheLogFoldersSync", "fsync", 3},
    KillPoint{"TheMarksSync", "fsync", 4},
    KillPoint{"TheStateFoldersSync", "fsync", 5},
    KillPoint{"TheName", "renameat2", 1}, KillPoint{"TheNamesSync", "fsync", 6},
    KillPoint{"TheJournalsEmptying", "ftruncate", 1},
    KillPoint{"TheMarksRemoval", "fsync", 7});
std::string LabelOf(const ::testing::TestParamInfo<KillPoint>& info) {
  return info.param.label;
}
INSTANTIATE_TEST_SUITE_P(ClosingSave, KilledSave, kClosingSaveCalls, LabelOf);
INSTANTIATE_TEST_SUITE_P(ClosingSave, KilledServiceSave, kClosingSaveCalls,
                         LabelOf);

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
const auto kRecoveryCalls = ::testing::Values(
    KillPoint{"TheFilesSync", "fsync", 2},
    KillPoint{"TheLogFoldersSync", "fsync", 3},
    KillPoint{"TheMarksSync", "fsync", 4},
    KillPoint{"TheStateFoldersSync", "fsync", 5},
    KillPoint{"TheName", "renameat2", 1}, KillPoint{"TheNamesSync", "fsync", 6},
    KillPoint{"TheJournalsRemoval", "fsync", 7},
    KillPoint{"TheMarksRemoval", "fsync", 8});
INSTANTIATE_TEST_SUITE_P(Recovery, KilledRecovery, kRecoveryCalls, LabelOf);
INSTANTIATE_TEST_SUITE_P(Recovery, KilledServiceRecovery, kRecoveryCalls,
                         LabelOf);

}  // namespace
