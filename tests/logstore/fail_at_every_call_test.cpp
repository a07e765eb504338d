// A save and a recovery whose file calls fail (as a full or failing disk
// makes them) at each call in turn, on every platform: no line is lost, no
// part of a file is left, and once the disk works again each line is in
// exactly one log file.
#include "tests/logstore/every_call_fixture.h"

namespace every_call {
namespace {

// An input-output error on POSIX, access denied on Windows: either is a
// call that fails.
constexpr int kFailure = 5;

int FailAtTheCall(FileCall) { return CallCounter::Count() ? kFailure : 0; }

std::vector<std::string> AllLines() {
  std::vector<std::string> all = BeforeSave();
  all.insert(all.end(), kAfterSave.begin(), kAfterSave.end());
  return all;
}

class FailAtEveryCall : public EveryCallTest {
 protected:
  // Runs `steps` with the `at`-th file call since Arm() failing; returns
  // the calls counted.
  long RunFailingAt(long at, const std::function<void()>& steps) {
    CallCounter::armed = false;
    CallCounter::at = at;
    logstore::SetFileCallHook(FailAtTheCall);
    steps();
    logstore::SetFileCallHook(nullptr);
    return CallCounter::calls;
  }
};

TEST_F(FailAtEveryCall, ASaveThatFailsAnywhereIsWholeAtTheNextSave) {
  // Counted on a run where nothing fails (k = 0), then each call in turn.
  long calls = 0;
  for (long k = 0; k <= calls; ++k) {
    const std::string where = "failed at call " + std::to_string(k) + ": ";
    {
      Journal journal(state_);
      ShowBeforeSave(journal);
      const long counted = RunFailingAt(k, [&] {
        CallCounter::Arm();
        SaveThenShowMore(journal);
      });
      if (k == 0) calls = counted;
      // The timer's next tick, on a disk that works again.
      const logstore::CommitMark mark = journal.MarkForSave();
      logstore::SaveLogFile(logs_, "21.01.2010", At(11, 0, 0), store_, mark);
      journal.Saved();
    }
    Recover();
    ExpectEachLineOnce(AllLines(), {}, where);
    Empty();
  }
  EXPECT_GT(calls, 15);
}

class FailRecoveryAtEveryCall : public FailAtEveryCall,
                                public testing::WithParamInterface<bool> {};

TEST_P(FailRecoveryAtEveryCall, LeavesEachLineOnceForTheNextStart) {
  long calls = 0;
  for (long k = 0; k <= calls; ++k) {
    const std::string where = "failed at call " + std::to_string(k) + ": ";
    EndedRun(GetParam());
    const long counted = RunFailingAt(k, [&] {
      CallCounter::Arm();
      Recover();
    });
    if (k == 0) calls = counted;
    Recover();
    ExpectEachLineOnce(BeforeSave(), {}, where);
    Empty();
  }
  EXPECT_GT(calls, 10);
}

INSTANTIATE_TEST_SUITE_P(Runs, FailRecoveryAtEveryCall,
                         testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "SaveInterruptedAfterItsMark"
                                             : "NoSaveUnderWay";
                         });

}  // namespace
}  // namespace every_call
