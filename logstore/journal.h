// The journal: every log line that no successful save has written yet, on
// disk in the bytes a save would write (each line, then CR LF, UTF-8), so
// that a process that dies loses none of them. One journal per running
// monitor, held under an exclusive lock in the user's state folder; the next
// start recovers journals that nobody holds (journal_recovery.h).
//
// The window gathers lines with Add() and writes them with one Write();
// SyncSoon() puts them on disk from a thread of its own and is called at
// most once a second while lines arrive (SyncDelay()); every save and the
// end sync at once.
//
// A journal that cannot be written does not stop anything: it stops taking
// lines, FailureToTell() gives the reason once, and the next successful save
// tries it again.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "logstore/background_sync.h"
#include "logstore/commit_mark.h"
#include "logstore/journal_file.h"

namespace logstore {

// "journal-<process id>-<16 hex digits>.log": the number tells the monitors
// of one account apart, the random part the runs of one number.
bool IsJournalName(std::string_view fileName);

class Journal {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSyncInterval{1000};

  // Creates `folder` (with its parents) and a new journal in it.
  explicit Journal(std::filesystem::path folder);
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  ~Journal();  // as Finish()

  // The journal's file; empty when none could be created.
  const std::filesystem::path& Path() const { return path_; }
  bool Working() const { return working_; }

  // Gathers one line for the next Write().
  void Add(std::string_view line);
  // Writes the gathered lines with one write.
  void Write();
  // Whether something was written since the last sync, and how long from
  // `now` until the next sync is due.
  bool NeedsSync() const { return unsynced_; }
  Clock::duration SyncDelay(Clock::time_point now) const;
  // Syncs now, on the caller's thread.
  void Sync(Clock::time_point now = Clock::now());
  // Asks the sync thread for a sync and returns at once; a failure there is
  // told as any other (`SetSyncFailed` says when one came).
  void SyncSoon(Clock::time_point now = Clock::now());
  void SetSyncFailed(std::function<void()> wake) { syncFailed_ = wake; }
  // Syncs the sync thread has completed.
  std::uint64_t BackgroundSyncs() const { return background_.Done(); }

  // A save of every line so far begins: what was gathered is written and
  // synced, and the returned mark (for SaveLogFile) records the save before
  // its file takes its name. Empty when the journal is not working; a mark
  // that cannot be recorded stops the journal as any failure does, and the
  // save goes on.
  CommitMark MarkForSave();
  // A save has written every line: the journal starts again from empty, and
  // only then is the save's mark removed; a journal that had failed is
  // tried again.
  void Saved();
  // A save failed: what was gathered goes to disk, for the next start.
  void SaveFailed();
  // The end of the program: a journal with lines stays on disk for the next
  // start, an empty one is removed.
  void Finish();

  // The reason the journal stopped working, once per failure; empty
  // otherwise. TakeFailure() gives it with the system's error number (0
  // when there is none).
  std::optional<std::string> FailureToTell();
  std::optional<ioerror::EInOutError> TakeFailure();

 private:
  void Open();
  void Fail(const std::exception& e);
  void CollectBackgroundFailure();
  template <typename Step>
  void Try(Step&& step);

  std::filesystem::path folder_;
  std::filesystem::path path_;
  JournalFile file_;
  std::string gathered_;
  std::uint64_t written_ = 0;  // bytes in the file since its last restart
  std::uint64_t checksum_ = kChecksumStart;  // of those bytes
  bool working_ = false;
  bool failed_ = false;
  bool unsynced_ = false;
  bool finished_ = false;
  Clock::time_point lastSync_{};
  std::optional<ioerror::EInOutError> failure_;
  std::function<void()> syncFailed_;
  // After file_: stopped before the file closes.
  BackgroundSync background_{[this] { file_.SyncData(); },
                             [this] {
                               if (syncFailed_) syncFailed_();
                             }};
};

}  // namespace logstore
