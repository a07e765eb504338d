#include "logstore/background_sync.h"

#include <exception>
#include <utility>

namespace logstore {

BackgroundSync::BackgroundSync(std::function<void()> sync,
                               std::function<void()> failed)
    : sync_(std::move(sync)), failed_(std::move(failed)) {}

BackgroundSync::~BackgroundSync() { Stop(); }

void BackgroundSync::Request() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  // Started at the first request: a journal that never syncs has no thread.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  requested_ = true;
  wake_.notify_one();
}

void BackgroundSync::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) thread_.join();
}

std::optional<ioerror::EInOutError> BackgroundSync::TakeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failure_, std::nullopt);
}

void BackgroundSync::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return requested_ || stopping_; });
    // A sync asked for before the end is still done: the journal's last
    // lines must reach the disk.
    if (!requested_) return;
    requested_ = false;
    lock.unlock();
    std::optional<ioerror::EInOutError> failure;
    try {
      sync_();
      ++done_;
    } catch (const ioerror::EInOutError& e) {
      failure = e;
    } catch (const std::exception& e) {
      failure = ioerror::EInOutError(e.what(), 0);
    }
    lock.lock();
    if (failure) {
      failure_ = std::move(failure);
      lock.unlock();
      if (failed_) failed_();
      lock.lock();
    }
  }
}

}  // namespace logstore
