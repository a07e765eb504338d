// The device simulator as the demo and the benchmark run it: its first line
// names the line, and what it sends arrives as the device's reports.
#include <gtest/gtest.h>
#include <poll.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "comm32/tcomm32.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"
#include "wire/contract.h"

namespace {

class Simulator : public ::testing::Test {
 protected:
  void Start(const QStringList& args) {
    sim_.setProgram(QStringLiteral(RELAY_SIMULATOR));
    sim_.setArguments(args);
    sim_.start();
    ASSERT_TRUE(sim_.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.canReadLine(); }, 5000));
    path_ = QString::fromLocal8Bit(sim_.readLine()).trimmed();
    ASSERT_TRUE(path_.startsWith('/')) << path_.toStdString();
    port_.CommPort = QStringLiteral("COM") + path_;
    port_.CommsLogFileName.clear();
  }
  // waitForFinished() is false for a process that has already ended.
  bool Ended() {
    return QTest::qWaitFor([&] { return sim_.state() == QProcess::NotRunning; },
                           10000);
  }
  void TearDown() override {
    port_.ClosePort();
    if (sim_.state() != QProcess::NotRunning) {
      sim_.kill();
      sim_.waitForFinished(5000);
    }
  }
  std::vector<relaysim::Bytes> Chunks() const {
    std::vector<relaysim::Bytes> out;
    for (const QList<QVariant>& args : spy_) {
      const QByteArray b = args.at(1).toByteArray();
      out.emplace_back(b.begin(), b.end());
    }
    return out;
  }

  QProcess sim_;
  QString path_;
  TComm32 port_;
  QSignalSpy spy_{&port_, &TComm32::OnReceiveData};
};

TEST_F(Simulator, NumberedReportsWithAGapArriveOneChunkEach) {
  // Gaps far beyond the read interval: a busy machine that holds the reader
  // back for a while must not join two reports.
  Start({"--numbered", "--gap-ms", "250", "--count", "12"});
  port_.OpenPort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return spy_.count() >= 12; }, 30000))
      << spy_.count();
  std::vector<relaysim::Bytes> expected;
  for (std::uint32_t n = 0; n < 12; ++n)
    expected.push_back(relaysim::NumberedReport(n));
  EXPECT_EQ(Chunks(), expected);
  port_.ClosePort();
  // With its listener gone after the last report, the simulator ends.
  EXPECT_TRUE(Ended());
  EXPECT_EQ(sim_.exitCode(), 0);
}

TEST_F(Simulator, ABurstArrivesWholeAndInOrder) {
  Start({"--numbered", "--burst", "--count", "1500"});
  port_.OpenPort();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        qsizetype bytes = 0;
        for (const QList<QVariant>& args : spy_)
          bytes += args.at(1).toByteArray().size();
        return bytes >= 4500;
      },
      10000));
  relaysim::Bytes all, expected;
  for (const auto& c : Chunks()) {
    EXPECT_LE(c.size(), wire::kMaxChunk);
    all.insert(all.end(), c.begin(), c.end());
  }
  for (std::uint32_t n = 0; n < 1500; ++n) {
    const auto r = relaysim::NumberedReport(n);
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(all, expected);
}

TEST_F(Simulator, TheDevicesOwnSequenceStartsWithAControlStartReport) {
  Start({"--change-ms", "200", "--count", "3"});
  port_.OpenPort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return spy_.count() >= 3; }, 10000));
  const auto chunks = Chunks();
  EXPECT_EQ(chunks[0].at(0), '0');
  EXPECT_EQ(chunks[1].at(0), '1');
  EXPECT_EQ(chunks[2].at(0), '1');
}

// On a port it is given (here one end of a test's own pseudo-terminal) the
// simulator sends without waiting for a listener.
TEST_F(Simulator, SendsOnAPortItIsGiven) {
  PtyPair line;
  sim_.start(QStringLiteral(RELAY_SIMULATOR),
             {"--port", QString::fromStdString(line.SlavePath()), "--numbered",
              "--burst", "--count", "100"});
  ASSERT_TRUE(sim_.waitForStarted(5000));
  relaysim::Bytes got;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        std::uint8_t buf[512];
        pollfd p{line.MasterFd(), POLLIN, 0};
        while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
          const ssize_t n = ::read(line.MasterFd(), buf, sizeof buf);
          if (n <= 0) break;
          got.insert(got.end(), buf, buf + n);
        }
        return got.size() >= 300;
      },
      10000));
  relaysim::Bytes expected;
  for (std::uint32_t n = 0; n < 100; ++n) {
    const auto r = relaysim::NumberedReport(n);
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(Ended());
}

TEST_F(Simulator, HelpNamesTheOptions) {
  sim_.start(QStringLiteral(RELAY_SIMULATOR), {"--help"});
  ASSERT_TRUE(sim_.waitForFinished(5000));
  const QString help = QString::fromLocal8Bit(sim_.readAllStandardOutput());
  for (const char* option :
       {"--port", "--burst", "--gap-ms", "--count", "--seed"}) {
    EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
  }
  EXPECT_EQ(sim_.exitCode(), 0);
}

}  // namespace
