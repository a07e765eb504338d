// The service manager's requests arrive as signals and leave as events of
// the loop: SIGTERM and SIGINT ask to stop, SIGHUP to re-read; the default
// actions come back when the handlers go.
#include "service/daemon_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QSignalSpy>

namespace {

struct SignalCase {
  const char* name;
  int number;
  bool stops;  // else: re-reads
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ArrivesInTheLoop : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ArrivesInTheLoop, AsItsRequest) {
  const SignalCase& c = GetParam();
  service::DaemonSignals requests;
  QSignalSpy stop(&requests, &service::DaemonSignals::StopAsked);
  QSignalSpy reload(&requests, &service::DaemonSignals::ReloadAsked);

  ASSERT_EQ(::raise(c.number), 0);
  QSignalSpy& asked = c.stops ? stop : reload;
  ASSERT_TRUE(asked.wait(5000));
  // Twice in a row: twice asked, nothing lost.
  ASSERT_EQ(::raise(c.number), 0);
  ASSERT_TRUE(asked.count() == 2 || asked.wait(5000));
  EXPECT_EQ(asked.count(), 2);
  EXPECT_EQ((c.stops ? reload : stop).count(), 0);
  if (c.stops) {
    EXPECT_EQ(stop.at(0).at(0).toInt(), c.number);
  }
}

const SignalCase kSignals[] = {
    {"Term", SIGTERM, true},
    {"Int", SIGINT, true},
    {"Hup", SIGHUP, false},
};
INSTANTIATE_TEST_SUITE_P(Signals, ArrivesInTheLoop,
                         ::testing::ValuesIn(kSignals), [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(DaemonSignals, DefaultActionsComeBack) {
  { const service::DaemonSignals requests; }
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(number, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
  }
}

}  // namespace
