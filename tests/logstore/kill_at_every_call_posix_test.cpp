// A save and a recovery killed (SIGKILL, as `kill -9` does it) at each of
// their file calls in turn, in a child process over real files: the next
// start must find each line in exactly one log file, whole, for every one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "tests/logstore/every_call_fixture.h"

namespace every_call {
namespace {

int KillAtTheCall(FileCall) {
  if (CallCounter::Count()) ::raise(SIGKILL);
  return 0;
}

class KillAtEveryCall : public EveryCallTest {
 protected:
  // Runs `steps` in a child killed at its `at`-th file call (never when 0);
  // returns whether it was killed.
  bool RunKilledAt(long at, const std::function<void()>& steps) {
    const pid_t child = ::fork();
    if (child == 0) {
      CallCounter::armed = false;
      CallCounter::at = at;
      logstore::SetFileCallHook(KillAtTheCall);
      try {
        steps();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return false;
  }
  // How many file calls `steps` makes, counted in a child that is not
  // killed; the folders are emptied again after.
  long CallsOf(const std::function<void()>& steps) {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      CallCounter::armed = false;
      CallCounter::at = 0;
      logstore::SetFileCallHook(KillAtTheCall);
      try {
        steps();
      } catch (...) {
      }
      const long calls = CallCounter::calls;
      ::write(pipe[1], &calls, sizeof calls);
      ::_exit(0);
    }
    ::close(pipe[1]);
    long calls = 0;
    EXPECT_EQ(::read(pipe[0], &calls, sizeof calls),
              static_cast<ssize_t>(sizeof calls));
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return calls;
  }
};

TEST_F(KillAtEveryCall, ASaveKilledAtAnyCallLeavesEachLineInExactlyOneFile) {
  const auto run = [this] {
    Journal journal(state_);
    ShowBeforeSave(journal);
    CallCounter::Arm();
    SaveThenShowMore(journal);
  };
  const long calls = CallsOf(run);
  Empty();
  ASSERT_GT(calls, 15);
  for (long k = 1; k <= calls; ++k) {
    const std::string where = "killed at call " + std::to_string(k) + ": ";
    EXPECT_TRUE(RunKilledAt(k, run)) << where;
    Recover();
    ExpectEachLineOnce(BeforeSave(), kAfterSave, where);
    Empty();
  }
  // Not killed: the save holds the first lines, the journal the later ones.
  EXPECT_FALSE(RunKilledAt(0, run));
  Recover();
  ExpectEachLineOnce(
      [] {
        std::vector<std::string> all = BeforeSave();
        all.insert(all.end(), kAfterSave.begin(), kAfterSave.end());
        return all;
      }(),
      {}, "not killed: ");
}

class KillRecoveryAtEveryCall : public KillAtEveryCall,
                                public testing::WithParamInterface<bool> {};

TEST_P(KillRecoveryAtEveryCall, LeavesEachLineInExactlyOneFile) {
  const bool interrupted = GetParam();
  const auto recover = [this] {
    CallCounter::Arm();
    Recover();
  };
  EndedRun(interrupted);
  const long calls = CallsOf(recover);
  Empty();
  ASSERT_GT(calls, 10);
  for (long k = 1; k <= calls; ++k) {
    const std::string where = "killed at call " + std::to_string(k) + ": ";
    EndedRun(interrupted);
    EXPECT_TRUE(RunKilledAt(k, recover)) << where;
    Recover();
    ExpectEachLineOnce(BeforeSave(), {}, where);
    Empty();
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, KillRecoveryAtEveryCall,
                         testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "SaveInterruptedAfterItsMark"
                                             : "NoSaveUnderWay";
                         });

}  // namespace
}  // namespace every_call
