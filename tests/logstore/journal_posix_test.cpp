// The journal and its recovery where the disk itself refuses: read-only and
// full file systems, a sync that fails, links (POSIX).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "tests/logstore/journal_fixture.h"
#include "tests/support/small_fs.h"
#include "tests/support/sync_failing_fs.h"

namespace journal_test {
namespace {

TEST_F(JournalTest, ReadOnlyStateFolderStopsTheJournalAndSaysSoOnce) {
  SmallFilesystem disk;
  fs::create_directories(state_.parent_path());
  // Mount() returns an empty string on success and otherwise the reason it could not mount; the
  // test is then skipped, not failed.
  if (std::string why = disk.Mount(state_, 1 << 20, true); !why.empty()) {
    GTEST_SKIP() << why;
  }
  Journal journal(state_);
  EXPECT_FALSE(journal.Working());
  // The failure is handed out once: the first call takes the text and the next returns nothing, so
  // a caller that polls tells it a single time.
  EXPECT_EQ(journal.FailureToTell(), "File access denied");
  EXPECT_FALSE(journal.FailureToTell());
  AddChunk(journal, kFirst);
  journal.Saved();  // tried again, fails again: not told again
  EXPECT_FALSE(journal.Working());
  EXPECT_FALSE(journal.FailureToTell());
  EXPECT_TRUE(FileNames(state_).empty());
}

// The state folder cannot be made: the reason is the one that stopped it,
// not the missing folder that follows from it.
TEST_F(JournalTest, AStateFolderThatCannotBeMadeSaysWhy) {
  SmallFilesystem disk;
  fs::create_directories(temp_.path() / "state");
  if (std::string why = disk.Mount(temp_.path() / "state", 1 << 20, true);
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  Journal readOnly(state_);
  EXPECT_FALSE(readOnly.Working());
  // TakeFailure() hands over the error itself, so the exact errno can be compared; the message
  // would hide it, as EACCES and EROFS both read "File access denied".
  const auto failure = readOnly.TakeFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code(), EROFS);

  WriteFile(temp_.path() / "blocked", "a file where a folder should be");
  Journal blocked(temp_.path() / "blocked" / "relay-monitor");
  const auto missing = blocked.TakeFailure();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->code(), ENOTDIR);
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
  // Each chunk takes 1000 + 2 bytes: 65 chunks make 65130 bytes and the 66th would pass the disk's
  // 65536, or sooner if the file system needs room for itself. The bound of 200 ends the loop
  // should the journal never stop.
  for (int i = 0; i < 200 && journal.Working(); ++i) AddChunk(journal, {line});
  EXPECT_FALSE(journal.Working());
  EXPECT_EQ(journal.FailureToTell(), "Disk full");
  AddChunk(journal, kFirst);  // not taken: the disk is full
  journal.Saved();
  EXPECT_TRUE(journal.Working());
  AddChunk(journal, kSecond);
  // Only the lines added after the save are here: kFirst was dropped while the journal was stopped
  // and is not caught up later.
  EXPECT_EQ(ReadFile(journal.Path()), WithCrLf(kSecond));
  EXPECT_FALSE(journal.FailureToTell());
}

TEST_F(JournalTest, FullLogDiskLeavesNoPartFileAndKeepsTheJournal) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(logs_, 64 << 10); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // 200 lines of 1002 bytes are 200400 bytes, about three times the 65536 of the log disk, so the
  // recovered file cannot fit.
  const std::vector<std::string> lines(200, std::string(1000, 'y'));
  {
    // Leaving this scope ends the journal and its lock; Recover() passes over a journal that is
    // still locked.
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
    // The error is expected from the sync, so a save that ignored the sync's result would return
    // normally and reach ADD_FAILURE.
    logstore::SaveLogFile(logs_, date_, moment_, store);
    ADD_FAILURE() << "the save reported success";
  } catch (const ioerror::EInOutError& e) {
    EXPECT_STREQ(e.what(), "Disk full");
  }
}

TEST_F(JournalTest, ASyncThatFailsOnTheSyncThreadStopsTheJournalAndIsTold) {
  SyncFailingFilesystem disk;
  fs::create_directories(state_.parent_path());
  if (std::string why = disk.Mount(state_, temp_.path() / "below");
      !why.empty()) {
    GTEST_SKIP() << why;
  }
  Journal journal(state_);
  ASSERT_TRUE(journal.Working());
  const std::string line(1000, 'j');
  for (int i = 0; i < 16 * 1024; ++i) journal.Add(line);  // 16 MB
  journal.Write();  // lands in the page cache: the write succeeds
  ASSERT_TRUE(journal.Working());
  std::atomic<int> wakes{0};  // bumped on the sync thread
  journal.SetSyncFailed([&] { ++wakes; });
  journal.SyncSoon();
  std::optional<std::string> told;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!told && std::chrono::steady_clock::now() < deadline) {
    // The result is kept because the failure can be taken only once; asking again after the loop
    // would return nothing.
    told = journal.FailureToTell();
    std::this_thread::yield();
  }
  // The wake-up comes just after the failure is there to take.
  while (wakes == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_EQ(told, "Disk full");
  EXPECT_FALSE(journal.Working());
  EXPECT_EQ(wakes, 1);
  // A failed sync is not counted as done, so the count stays at zero.
  EXPECT_EQ(journal.BackgroundSyncs(), 0u);
}

TEST_F(JournalTest, ALinkOfAJournalsNameIsLeftAlone) {
  fs::create_directories(state_);
  WriteFile(state_ / "notes.txt", "a\r\n");
  // The link's target holds a whole line, so following it would recover "a" into a log file; the
  // log folder that is still missing below shows that nothing was written.
  fs::create_symlink(state_ / "notes.txt", state_ / "journal-4-link.log");
  EXPECT_TRUE(Recover().empty());
  EXPECT_EQ(FileNames(state_).size(), 2u);
  EXPECT_FALSE(fs::exists(logs_));
}

// A file system without the no-replace rename takes the name with a second
// link: a kill between the link and the removal leaves the file under both.
TEST_F(JournalTest, ASaveFileUnderBothNamesLosesItsTemporaryOne) {
  fs::create_directories(state_);
  fs::create_directories(logs_);
  const fs::path journal = state_ / "journal-7-0123456789abcdef.log";
  const std::string saved = WithCrLf(kFirst);
  WriteFile(journal, saved + WithCrLf(kSecond));
  const fs::path temporary =
      fs::absolute(logs_) / ".saving-7-0123456789abcdef.tmp";
  WriteFile(temporary, saved);
  fs::create_hard_link(temporary, logs_ / "21.01.2010.10.00.00.txt");
  // The mark covers only the first saved.size() bytes of the journal, with their checksum; what
  // follows them, kSecond, is left for the recovery to write.
  logstore::CommitMark(logstore::MarkPathOf(journal), saved.size(),
                       logstore::Checksum(saved))
      .Record(temporary, "21.01.2010.10.00.00.txt");
  const auto results = Recover();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].error, "");
  // The file already had its final name, so this start had no save to finish and reports none.
  EXPECT_TRUE(results[0].finished.empty());
  EXPECT_EQ(FileNames(logs_),
            (std::vector<std::string>{"21.01.2010.10.00.00.txt",
                                      "21.01.2010.14.05.09.txt"}));
  EXPECT_EQ(ReadFile(logs_ / "21.01.2010.10.00.00.txt"), saved);
  EXPECT_EQ(ReadFile(logs_ / "21.01.2010.14.05.09.txt"), WithCrLf(kSecond));
  EXPECT_TRUE(FileNames(state_).empty());
}

}  // namespace
}  // namespace journal_test
