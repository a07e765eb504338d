#include "logstore/journal.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "ioerror/io_error.h"

namespace logstore {

namespace {

constexpr std::string_view kPrefix = "journal-";
constexpr std::string_view kSuffix = ".log";

std::string UniqueStem() {
  std::random_device random;
  const unsigned long long unique =
      (static_cast<unsigned long long>(random()) << 32) ^ random() ^
      static_cast<unsigned long long>(
          std::chrono::steady_clock::now().time_since_epoch().count());
  char text[64];
  std::snprintf(text, sizeof text, "journal-%lu-%016llx", ProcessId(), unique);
  return text;
}

}  // namespace

bool IsJournalName(std::string_view name) {
  return name.size() > kPrefix.size() + kSuffix.size() &&
         name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

Journal::Journal(std::filesystem::path folder) : folder_(std::move(folder)) {
  Try([this] { Open(); });
}

Journal::~Journal() { Finish(); }

void Journal::Open() {
  CreateFolders(folder_);
  std::error_code error;
  for (;;) {
    const std::string stem = UniqueStem();
    // Made and locked under a name recovery does not look at, then given its
    // name: a starting monitor never finds an unlocked journal of a running
    // one.
    const std::filesystem::path fresh = folder_ / ("." + stem + ".new");
    JournalFile file;
    if (!file.CreateNew(fresh)) continue;
    try {
      if (!file.TryLock()) throw ioerror::IoError(EWOULDBLOCK);
      path_ = folder_ / (stem + std::string(kSuffix));
      RenameFile(fresh, path_);
    } catch (...) {
      path_.clear();
      std::filesystem::remove(fresh, error);
      throw;
    }
    file_ = std::move(file);
    break;
  }
  SyncFolder(folder_);
  written_ = 0;
  checksum_ = kChecksumStart;
  working_ = true;
  failed_ = false;
}

void Journal::Fail(const std::exception& e) {
  gathered_.clear();
  unsynced_ = false;
  working_ = false;
  // A retry that fails again is not told again.
  if (!failed_) {
    const auto* io = dynamic_cast<const ioerror::EInOutError*>(&e);
    failure_ = io ? *io : ioerror::EInOutError(e.what(), 0);
  }
  failed_ = true;
}

template <typename Step>
void Journal::Try(Step&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    Fail(e);
  }
}

void Journal::CollectBackgroundFailure() {
  if (std::optional<ioerror::EInOutError> failure = background_.TakeFailure()) {
    if (working_) Fail(*failure);
  }
}

void Journal::SyncSoon(Clock::time_point now) {
  CollectBackgroundFailure();
  if (!working_ || !unsynced_) return;
  unsynced_ = false;
  lastSync_ = now;
  background_.Request();
}

void Journal::Add(std::string_view line) {
  if (!working_) return;
  gathered_.append(line);
  gathered_.append("\r\n");
}

void Journal::Write() {
  CollectBackgroundFailure();
  if (!working_ || gathered_.empty()) return;
  Try([this] {
    file_.Write(gathered_.data(), gathered_.size());
    written_ += gathered_.size();
    checksum_ = Checksum(gathered_, checksum_);
    gathered_.clear();
    unsynced_ = true;
  });
}

Journal::Clock::duration Journal::SyncDelay(Clock::time_point now) const {
  const Clock::duration since = now - lastSync_;
  return since >= kSyncInterval ? Clock::duration::zero()
                                : kSyncInterval - since;
}

void Journal::Sync(Clock::time_point now) {
  if (!working_ || !unsynced_) return;
  Try([this, now] {
    file_.SyncData();
    unsynced_ = false;
    lastSync_ = now;
  });
}

CommitMark Journal::MarkForSave() {
  Write();
  if (!working_ || finished_) return {};
  // The mark claims bytes of the journal: they must be on disk before it.
  if (unsynced_) Sync();
  if (!working_) return {};
  return CommitMark(MarkPathOf(path_), written_, checksum_,
                    [this](const std::exception& e) { Fail(e); });
}

void Journal::Saved() {
  gathered_.clear();
  if (finished_) return;
  Try([this] {
    if (!file_.IsOpen()) {
      Open();
      return;
    }
    // A journal that has failed (a full disk) is emptied and written on.
    // Emptied on disk before the mark goes: a start in between finds the
    // mark with nothing left to recover.
    file_.Truncate();
    file_.SyncData();
    written_ = 0;
    checksum_ = kChecksumStart;
    RemoveMark(MarkPathOf(path_));
    unsynced_ = false;
    lastSync_ = Clock::now();
    working_ = true;
    failed_ = false;
  });
}

void Journal::SaveFailed() {
  Write();
  Sync();
}

void Journal::Finish() {
  if (finished_) return;
  finished_ = true;
  Write();
  background_.Stop();
  Sync();
  if (!file_.IsOpen()) return;
  std::error_code ignored;
  if (working_ && written_ == 0) {
    // Nothing the saves have not written: nothing to recover.
    std::filesystem::remove(path_, ignored);
    try {
      SyncFolder(folder_);
    } catch (const std::exception&) {
      // A journal that comes back empty is removed at the next start.
    }
  }
  try {
    file_.Close();
  } catch (const std::exception&) {
    // Lines that did reach the file are recovered at the next start.
  }
}

std::optional<ioerror::EInOutError> Journal::TakeFailure() {
  CollectBackgroundFailure();
  return std::exchange(failure_, std::nullopt);
}

std::optional<std::string> Journal::FailureToTell() {
  if (std::optional<ioerror::EInOutError> failure = TakeFailure()) {
    return failure->what();
  }
  return std::nullopt;
}

}  // namespace logstore
