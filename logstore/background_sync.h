// A file's syncs on a thread of their own: a sync can take hundreds of
// milliseconds on a busy disk, and the caller (the window) must not wait
// for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ioerror/io_error.h"

namespace logstore {

class BackgroundSync {
 public:
  // `sync` runs on the thread and throws on failure; `failed` is called
  // there after a failure (to wake whoever takes it).
  BackgroundSync(std::function<void()> sync, std::function<void()> failed);
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  ~BackgroundSync();  // as Stop()

  // Asks for a sync soon; returns at once. Requests while one waits merge.
  void Request();
  // Waits for a sync under way and for one already asked for, then ends the
  // thread; later requests are dropped.
  void Stop();
  // The last failure (code 0: not a system error), once.
  std::optional<ioerror::EInOutError> TakeFailure();
  // Syncs completed so far.
  std::uint64_t Done() const { return done_.load(); }

 private:
  void Run();

  std::function<void()> sync_;
  std::function<void()> failed_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::optional<ioerror::EInOutError> failure_;
  std::atomic<std::uint64_t> done_{0};
  std::thread thread_;  // last: starts once everything above is there
};

}  // namespace logstore
