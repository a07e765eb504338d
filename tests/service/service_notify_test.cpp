// What the service tells its manager, read from a NOTIFY_SOCKET of the
// test's own: each message as sd_notify sends it, the watchdog interval as
// the manager sets it, and the watchdog's "alive" at half of it from the
// event loop, which stops while the loop is stuck.
#include "service/service_notify.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "service/watchdog.h"
#include "tests/support/datagram_socket.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// The next message, the event loop running while it is awaited.
std::optional<DatagramSocket::Stamped> NextStamped(DatagramSocket& manager,
                                                   int timeoutMs = 5000) {
  if (auto message = manager.ReceiveStampedNow()) return message;
  QSocketNotifier readable(manager.fd(), QSocketNotifier::Read);
  QSignalSpy spy(&readable, &QSocketNotifier::activated);
  if (!spy.wait(timeoutMs)) return std::nullopt;
  return manager.ReceiveStampedNow();
}
std::optional<std::string> NextWhileTheLoopRuns(DatagramSocket& manager,
                                                int timeoutMs = 5000) {
  const auto m = NextStamped(manager, timeoutMs);
  if (!m) return std::nullopt;
  return m->bytes;
}

class ServiceManager : public ::testing::Test {
 protected:
  void SetUp() override { setenv("NOTIFY_SOCKET", manager_.path().c_str(), 1); }
  void TearDown() override {
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    unsetenv("WATCHDOG_PID");
  }
  void WatchEvery(const char* usec, std::optional<pid_t> pid = getpid()) {
    setenv("WATCHDOG_USEC", usec, 1);
    if (pid) setenv("WATCHDOG_PID", std::to_string(*pid).c_str(), 1);
  }

  TempFolder folder_;
  DatagramSocket manager_{folder_.path() / "notify"};
};

struct MessageCase {
  const char* name;
  std::function<void()> send;
  const char* datagram;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class TellsTheManager : public ServiceManager,
                        public ::testing::WithParamInterface<MessageCase> {};

TEST_P(TellsTheManager, InTheProtocolsWords) {
  GetParam().send();
  EXPECT_EQ(manager_.Receive(5s), GetParam().datagram);
  EXPECT_EQ(manager_.ReceiveNow(), std::nullopt) << "one message per call";
}

const MessageCase kMessages[] = {
    {"Ready", [] { service::NotifyReady(); }, "READY=1"},
    {"Watchdog", [] { service::NotifyWatchdog(); }, "WATCHDOG=1"},
    {"Stopping", [] { service::NotifyStopping(); }, "STOPPING=1"},
    {"Status",
     [] { service::NotifyStatus("line ok, 1,234 lines since the last save"); },
     "STATUS=line ok, 1,234 lines since the last save"},
    {"StatusInUtf8", [] { service::NotifyStatus("ожидание /dev/ttyUSB0"); },
     "STATUS=ожидание /dev/ttyUSB0"},
    // A line break would start another field of the message.
    {"StatusStaysOneLine",
     [] { service::NotifyStatus("waiting for\nREADY=1\r"); },
     "STATUS=waiting for READY=1 "},
};
INSTANTIATE_TEST_SUITE_P(Messages, TellsTheManager,
                         ::testing::ValuesIn(kMessages), [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(NoManager, EveryMessageIsANoOp) {
  unsetenv("NOTIFY_SOCKET");
  service::NotifyReady();
  service::NotifyStatus("starting");
  service::NotifyWatchdog();
  service::NotifyStopping();
  EXPECT_EQ(service::WatchdogInterval(), std::nullopt);
}

// A manager that reads nothing: its socket full, every call returns at
// once; the state line is dropped, READY and WATCHDOG are owed and go as
// soon as there is room.
TEST_F(ServiceManager, AFullSocketHoldsNothingUpAndWhatMattersFollows) {
  const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, manager_.path().c_str());
  int filled = 0;
  while (filled < 100'000 &&
         ::sendto(sender, "FILL", 4, MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == 4)
    ++filled;
  ::close(sender);
  ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << filled;

  auto calls = std::async(std::launch::async, [] {
    service::NotifyReady();
    service::NotifyStatus("dropped");
    service::NotifyWatchdog();
    service::NotifyOwed();
  });
  ASSERT_EQ(calls.wait_for(5s), std::future_status::ready)
      << "a call waited for the manager";

  for (int i = 0; i < filled; ++i) ASSERT_EQ(manager_.ReceiveNow(), "FILL");
  EXPECT_EQ(manager_.ReceiveNow(), std::nullopt);
  service::NotifyOwed();
  EXPECT_EQ(manager_.Receive(5s), "READY=1\nWATCHDOG=1");
  service::NotifyStatus("after");
  EXPECT_EQ(manager_.Receive(5s), "STATUS=after") << "nothing owed any more";
}

struct IntervalCase {
  const char* name;
  const char* usec;  // nullptr: unset
  bool forThisProcess;
  std::optional<std::chrono::microseconds> interval;
};
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class ReadsTheInterval : public ServiceManager,
                         public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(ReadsTheInterval, AsTheManagerSetIt) {
  const IntervalCase& c = GetParam();
  if (c.usec) WatchEvery(c.usec, c.forThisProcess ? getpid() : getppid());
  EXPECT_EQ(service::WatchdogInterval(), c.interval);
}

const IntervalCase kIntervals[] = {
    {"None", nullptr, true, std::nullopt},
    {"ThirtySeconds", "30000000", true, std::chrono::microseconds(30000000)},
    // Another process's watchdog (inherited from a parent) is not ours.
    {"AnotherProcesss", "30000000", false, std::nullopt},
    {"Zero", "0", true, std::nullopt},
    {"NotANumber", "soon", true, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Intervals, ReadsTheInterval,
                         ::testing::ValuesIn(kIntervals), [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ServiceManager, WithoutAnIntervalTheWatchdogSleeps) {
  const service::Watchdog watchdog;
  EXPECT_FALSE(watchdog.Active());
  EXPECT_EQ(NextWhileTheLoopRuns(manager_, 300), std::nullopt);
}

TEST_F(ServiceManager, WatchdogIsFedAtHalfTheInterval) {
  WatchEvery("400000");
  const service::Watchdog watchdog;
  ASSERT_TRUE(watchdog.Active());
  EXPECT_EQ(watchdog.Period(), 200ms);

  // Once at the start, then once a period, as the socket's stamps tell.
  const auto first = manager_.ReceiveStampedNow();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->bytes, "WATCHDOG=1");
  std::optional<DatagramSocket::Stamped> last;
  for (int i = 0; i < 3; ++i) {
    last = NextStamped(manager_);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->bytes, "WATCHDOG=1");
  }
  // A timer of the loop may be late, never early: three periods after the
  // first take at least 600 ms.
  EXPECT_GE(last->arrived - first->arrived, 570ms);
}

TEST_F(ServiceManager, AStuckLoopFeedsNoWatchdog) {
  WatchEvery("100000");
  const service::Watchdog watchdog;
  ASSERT_EQ(manager_.ReceiveNow(), "WATCHDOG=1");
  ASSERT_EQ(NextWhileTheLoopRuns(manager_), "WATCHDOG=1");

  // The loop is stuck for four periods, this thread waiting on the socket
  // instead of running it: the manager hears nothing.
  EXPECT_EQ(manager_.Receive(200ms), std::nullopt);

  // Once it runs again, so does the watchdog.
  EXPECT_EQ(NextWhileTheLoopRuns(manager_), "WATCHDOG=1");
}

}  // namespace
