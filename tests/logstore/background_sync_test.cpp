// The journal's sync thread: a sync asked for before the end is still done
// at the end, so the journal's last lines reach the disk.
#include "logstore/background_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using logstore::BackgroundSync;

TEST(BackgroundSync, ASyncAskedForBeforeStopIsDoneBeforeTheThreadEnds) {
  std::atomic<int> calls{0};
  std::atomic<bool> ending{false};
  BackgroundSync sync(
      [&] {
        // The first sync is slow, as on a busy disk: it lasts until the end
        // of the program has begun (Stop() is called), and a little longer.
        // Whatever the timing, the sync asked for meanwhile must follow.
        if (calls++ == 0) {
          while (!ending) std::this_thread::yield();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
      },
      [] {});
  sync.Request();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(calls, 1);
  sync.Request();  // lines written while the first sync runs
  std::thread end([&] {
    ending = true;
    sync.Stop();
  });
  end.join();
  EXPECT_EQ(sync.Done(), 2u);
  sync.Request();  // after the end: dropped
  EXPECT_EQ(calls, 2);
}

}  // namespace
