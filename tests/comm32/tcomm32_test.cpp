// The serial component over a real pseudo-terminal: chunking, order, the
// trace file, failures of opening, and a device that goes away.
#include "comm32/tcomm32.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "i18n/texts.h"
#include "ioerror/io_error.h"
#include "tests/support/files.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"
#include "wire/contract.h"

namespace {

namespace fs = std::filesystem;

QByteArray Bytes(std::string_view s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Waits, without running the event loop, until `done` holds (10 s at most).
bool WaitWithoutEvents(const std::function<bool()>& done) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class Comm32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    oldCwd_ = fs::current_path();
    fs::current_path(dir_.path().toStdString());
    port_.CommPort = QString::fromStdString("COM" + pty_.SlavePath());
  }
  void TearDown() override {
    port_.ClosePort();
    fs::current_path(oldCwd_);
  }

  // The chunks handed over so far.
  std::vector<QByteArray> Chunks() const {
    std::vector<QByteArray> out;
    for (const QList<QVariant>& args : spy_)
      out.push_back(args.at(1).toByteArray());
    return out;
  }
  bool WaitForChunks(qsizetype n, int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return spy_.count() >= n; }, timeoutMs);
  }
  std::string OpenError() {
    try {
      port_.OpenPort();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(opened)";
  }

  // The kind of the failure of another try.
  comm32::ErrorKind OpenKind() {
    try {
      port_.OpenPort();
    } catch (const ECommsError& e) {
      return e.Kind();
    } catch (...) {
    }
    return comm32::ErrorKind::kOther;
  }

  QTemporaryDir dir_;
  fs::path oldCwd_;
  PtyPair pty_;
  TComm32 port_;
  QSignalSpy spy_{&port_, &TComm32::OnReceiveData};
};

TEST_F(Comm32Test, OneReportArrivesAsOneChunkWithAZeroAfterIt) {
  port_.OpenPort();
  pty_.Write(std::string_view("1\x05\x80", 3));
  ASSERT_TRUE(WaitForChunks(1));
  QTest::qWait(100);  // nothing else follows
  ASSERT_EQ(spy_.count(), 1);
  const QByteArray chunk = Chunks()[0];
  EXPECT_EQ(chunk, Bytes(std::string_view("1\x05\x80", 3)));
  EXPECT_EQ(chunk.constData()[chunk.size()], '\0');
  EXPECT_EQ(qvariant_cast<TComm32*>(spy_.at(0).at(0)), &port_);
}

TEST_F(Comm32Test, TwoReportsWrittenTogetherAreOneChunk) {
  port_.OpenPort();
  pty_.Write(
      std::string_view("1\x00\x00"
                       "1\xff\xff",
                       6));
  ASSERT_TRUE(WaitForChunks(1));
  QTest::qWait(100);  // nothing else follows
  ASSERT_EQ(spy_.count(), 1);
  EXPECT_EQ(Chunks()[0].size(), 6);
}

TEST_F(Comm32Test, APauseLongerThanTheReadIntervalSplitsAReport) {
  port_.OpenPort();
  pty_.Write(std::string_view("1\x05", 2));
  // A pause well beyond the read interval, on the sending side, from when
  // the reader has the bytes (a busy machine may hold the reader back).
  ASSERT_TRUE(WaitWithoutEvents([&] { return port_.BytesRead() >= 2; }));
  std::this_thread::sleep_for(
      std::chrono::milliseconds(2 * wire::kReadIntervalMs + 10));
  pty_.Write(std::string_view("\x07", 1));
  ASSERT_TRUE(WaitForChunks(2));
  EXPECT_EQ(Chunks()[0], Bytes(std::string_view("1\x05", 2)));
  EXPECT_EQ(Chunks()[1], Bytes(std::string_view("\x07", 1)));
}

TEST_F(Comm32Test, ChunksEndAt2048Bytes) {
  // Only the size ends a chunk here, however the bytes trickle in on a busy
  // machine; the last chunk ends by the pause after it.
  port_.ReadInterval = 1000;
  port_.OpenPort();
  std::string data(5000, '\0');
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i * 7);
  pty_.Write(data);
  ASSERT_TRUE(WaitForChunks(3, 10000));
  QTest::qWait(100);  // nothing else follows
  const auto chunks = Chunks();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].size(), 2048);
  EXPECT_EQ(chunks[1].size(), 2048);
  EXPECT_EQ(chunks[2].size(), 904);
  EXPECT_EQ(chunks[0] + chunks[1] + chunks[2], Bytes(data));
}

// The UI thread stalls (a long save, a modal box) while the device sends
// bursts: the reader alone decides where chunks end, so none merge or get
// lost, and they come in the order sent.
TEST_F(Comm32Test, ABusyUiThreadNeitherMergesNorReordersChunks) {
  port_.OpenPort();
  constexpr int kBursts = 50, kPerBurst = 20;
  std::thread device([&] {
    std::uint32_t n = 0;
    std::uint64_t written = 0;
    for (int b = 0; b < kBursts; ++b) {
      relaysim::Bytes burst;
      for (int r = 0; r < kPerBurst; ++r) {
        const relaysim::Bytes report = relaysim::NumberedReport(n++);
        burst.insert(burst.end(), report.begin(), report.end());
      }
      pty_.Write(burst);
      written += burst.size();
      // The pause that ends the burst counts from when the reader has it: a
      // reader held back by a busy machine would see two bursts as one.
      WaitWithoutEvents([&] { return port_.BytesRead() >= written; });
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
  });
  // Twice the UI thread does nothing for a long while.
  QTimer::singleShot(300, [] { QThread::msleep(1200); });
  QTimer::singleShot(2000, [] { QThread::msleep(800); });
  const bool all = WaitForChunks(kBursts, 30000);
  device.join();
  ASSERT_TRUE(all) << spy_.count() << " chunks";
  QTest::qWait(100);  // nothing else follows
  const auto chunks = Chunks();
  ASSERT_EQ(chunks.size(), static_cast<std::size_t>(kBursts));
  std::uint32_t n = 0;
  for (const QByteArray& chunk : chunks) {
    relaysim::Bytes expected;
    for (int r = 0; r < kPerBurst; ++r) {
      const relaysim::Bytes report = relaysim::NumberedReport(n++);
      expected.insert(expected.end(), report.begin(), report.end());
    }
    ASSERT_EQ(chunk, QByteArray(reinterpret_cast<const char*>(expected.data()),
                                static_cast<qsizetype>(expected.size())))
        << "chunk ending with report " << n - 1;
  }
}

// Waits, without running the event loop, until the reader has queued `n`
// chunks for the UI thread.
bool WaitForQueued(const TComm32& port, std::size_t n) {
  return WaitWithoutEvents([&] { return port.QueuedChunkCount() >= n; });
}

TEST_F(Comm32Test, ChunksQueuedBeforeClosePortAreStillHandedOver) {
  port_.OpenPort();
  pty_.Write(std::string_view("2\x00\x00", 3));
  // The UI thread does not look at its queue while the reader queues.
  ASSERT_TRUE(WaitForQueued(port_, 1));
  port_.ClosePort();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(spy_.count(), 0);
  ASSERT_TRUE(WaitForChunks(1));
  EXPECT_EQ(Chunks()[0], Bytes(std::string_view("2\x00\x00", 3)));
}

TEST_F(Comm32Test, DeliverQueuedChunksHandsThemOverAtOnce) {
  port_.OpenPort();
  pty_.Write(std::string_view("1\x01\x00", 3));
  ASSERT_TRUE(WaitForQueued(port_, 1));
  port_.ClosePort();
  port_.DeliverQueuedChunks();
  EXPECT_EQ(spy_.count(), 1);
}

// Chunks the reader queued while the UI thread was busy come out of
// DeliverQueuedChunks each as its own report, in order, once; nothing else
// waiting in the event loop runs.
TEST_F(Comm32Test, DeliverQueuedChunksTakesExactlyWhatWasQueued) {
  port_.OpenPort();
  const std::vector<QByteArray> sent = {
      Bytes(std::string_view("1\x01\x00", 3)),
      Bytes(std::string_view("1\x02\x00", 3)),
      Bytes(std::string_view("2\x00\x00", 3))};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    pty_.Write(std::string_view(sent[i].constData(), 3));
    ASSERT_TRUE(WaitForQueued(port_, i + 1));
  }
  bool otherRan = false;
  QMetaObject::invokeMethod(
      &port_, [&] { otherRan = true; }, Qt::QueuedConnection);
  port_.ClosePort();
  port_.DeliverQueuedChunks();
  EXPECT_EQ(Chunks(), sent);
  EXPECT_FALSE(otherRan);
  EXPECT_EQ(port_.QueuedChunkCount(), 0u);
  // The notification still posted, ahead of the other call, hands over
  // nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return otherRan; }, 10000));
  EXPECT_EQ(Chunks(), sent);
}

// A window far behind: the reader stops queueing at MaxQueuedChunks and the
// bytes wait in the line; once the window catches up every byte arrives,
// in order.
TEST_F(Comm32Test, AWindowFarBehindHoldsTheReaderBackAndLosesNothing) {
  port_.MaxQueuedChunks = 2;
  port_.OpenPort();
  QByteArray sent;
  std::atomic<bool> sending = true;
  std::thread device([&] {
    for (std::uint32_t n = 0; n < 8; ++n) {
      const relaysim::Bytes report = relaysim::NumberedReport(n);
      pty_.Write(report);
      sent.append(reinterpret_cast<const char*>(report.data()),
                  static_cast<qsizetype>(report.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    sending = false;
  });
  // The window does nothing while the device sends.
  std::size_t most = 0;
  while (sending) {
    most = std::max(most, port_.QueuedChunkCount());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  device.join();
  EXPECT_EQ(most, 2u);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    qsizetype bytes = 0;
    for (const QByteArray& c : Chunks()) bytes += c.size();
    return bytes >= sent.size();
  }));
  QByteArray received;
  for (const QByteArray& c : Chunks()) received += c;
  EXPECT_EQ(received, sent);
}

// A long backlog is handed over a slice per pass of the event loop: what
// else waits (a click, a paint) runs before the last of it.
TEST_F(Comm32Test, ALongBacklogLetsTheEventLoopInBetween) {
  port_.OpenPort();
  constexpr std::size_t kChunks = 30;
  for (std::size_t i = 0; i < kChunks; ++i) {
    pty_.Write(std::string_view("1\x01\x00", 3));
    ASSERT_TRUE(WaitForQueued(port_, i + 1));
  }
  QObject::connect(&port_, &TComm32::OnReceiveData, &port_,
                   [] { QThread::msleep(2); });  // a slow window
  qsizetype handedOverBefore = -1;
  QMetaObject::invokeMethod(
      &port_, [&] { handedOverBefore = spy_.count(); }, Qt::QueuedConnection);
  ASSERT_TRUE(WaitForChunks(kChunks));
  EXPECT_GE(handedOverBefore, 1);
  EXPECT_LT(handedOverBefore, static_cast<qsizetype>(kChunks));
}

// A chunk still being gathered when the port closes was read from the
// device: it is handed over as a chunk of its own.
TEST_F(Comm32Test, TheChunkBeingGatheredAtCloseIsHandedOver) {
  port_.ReadInterval = 2000;  // no gap ends it while the test runs
  port_.OpenPort();
  pty_.Write(std::string_view("1\x05", 2));
  ASSERT_TRUE(WaitWithoutEvents([&] { return port_.BytesRead() >= 2; }));
  EXPECT_EQ(port_.QueuedChunkCount(), 0u);
  port_.ClosePort();
  port_.DeliverQueuedChunks();
  EXPECT_EQ(Chunks(),
            std::vector<QByteArray>{Bytes(std::string_view("1\x05", 2))});
}

TEST_F(Comm32Test, ASecondOpenFailsAndLeavesTheRunAlone) {
  port_.OpenPort();
  EXPECT_EQ(OpenError(), std::string(i18n::PortAlreadyOpenText));
  EXPECT_TRUE(port_.IsOpen());
  pty_.Write(std::string_view("1\x00\x00", 3));
  EXPECT_TRUE(WaitForChunks(1));
}

TEST_F(Comm32Test, ClosePortWithoutAnOpenPortDoesNothing) {
  port_.ClosePort();
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_FALSE(fs::exists("temp"));
}

TEST_F(Comm32Test, TheTraceFileIsEmptiedAndHoldsEnglishLines) {
  std::ofstream("temp") << "left from an earlier run\n";
  port_.OpenPort();
  port_.ClosePort();
  const std::string text = ReadFile("temp");
  EXPECT_EQ(text.find("earlier run"), std::string::npos);
  EXPECT_NE(text.find("Opening COM" + pty_.SlavePath()), std::string::npos)
      << text;
  EXPECT_NE(text.find("Closed"), std::string::npos) << text;
}

// Reopening after a lost line keeps the trace of the run so far (why the
// line went), followed by the latest attempt only: the file cannot grow
// through an outage of days.
TEST_F(Comm32Test, AReopenedPortKeepsTheRunsTraceAndTheLatestAttempt) {
  port_.OpenPort();
  port_.ClosePort();
  const std::string first = ReadFile("temp");
  ASSERT_NE(first.find("Closed"), std::string::npos) << first;
  port_.ReopenPort();
  EXPECT_TRUE(port_.IsOpen());
  port_.ClosePort();
  const std::string both = ReadFile("temp");
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_NE(both.find("Opening COM" + pty_.SlavePath(), first.size()),
            std::string::npos)
      << both;
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_.ReopenPort();
    port_.ClosePort();
  }
  const std::string later = ReadFile("temp");
  EXPECT_EQ(later.substr(0, first.size()), first);
  EXPECT_EQ(later.size(), both.size()) << later;
  // A new run's Start COM begins the file anew, as always.
  port_.OpenPort();
  port_.ClosePort();
  EXPECT_LT(ReadFile("temp").size(), both.size());
}

TEST_F(Comm32Test, NoTraceFileNameMeansNoTraceFile) {
  port_.CommsLogFileName.clear();
  port_.OpenPort();
  EXPECT_TRUE(port_.IsOpen());
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(Comm32Test, ATraceFileThatCannotBeCreatedFailsTheOpen) {
  fs::create_directory("temp");
  try {
    port_.OpenPort();
    FAIL() << "opened";
  } catch (const ioerror::EInOutError& e) {
    EXPECT_STREQ(e.what(), "File access denied");
  }
  EXPECT_FALSE(port_.IsOpen());
}

struct OpenFailure {
  const char* name;
  std::string (*commPort)(const PtyPair&, const fs::path& dir);
  std::uint32_t baud;
  std::uint32_t bits;
  std::string (*message)(const std::string& commPort);
  comm32::ErrorKind kind = comm32::ErrorKind::kSettingRefused;
};
void PrintTo(const OpenFailure& f, std::ostream* os) { *os << f.name; }

std::string Fixed(i18n::Text t) { return std::string(t); }

const OpenFailure kOpenFailures[] = {
    {"NoSuchDevice",
     [](const PtyPair&, const fs::path&) {
       return std::string("COMnosuchtty9");
     },
     9600, 8, [](const std::string&) { return Fixed(i18n::PortOpenErrorText); },
     comm32::ErrorKind::kPortMissing},
    {"LeadingBlank",
     [](const PtyPair& p, const fs::path&) { return "COM " + p.SlavePath(); },
     9600, 8, [](const std::string&) { return Fixed(i18n::PortOpenErrorText); },
     comm32::ErrorKind::kPortMissing},
    {"RegularFile",
     [](const PtyPair&, const fs::path& d) {
       return "COM" + (d / "file").string();
     },
     9600, 8,
     [](const std::string&) { return Fixed(i18n::NotACharDeviceText); },
     comm32::ErrorKind::kNotASerialLine},
    {"Folder",
     [](const PtyPair&, const fs::path& d) { return "COM" + d.string(); }, 9600,
     8, [](const std::string&) { return Fixed(i18n::PortOpenErrorText); },
     comm32::ErrorKind::kOpenFailed},
    {"SpeedZero",
     [](const PtyPair& p, const fs::path&) { return "COM" + p.SlavePath(); }, 0,
     8,
     [](const std::string& c) {
       return "Port " + c + " does not accept the speed 0 bit/s";
     }},
    {"NegativeSpeed",
     [](const PtyPair& p, const fs::path&) { return "COM" + p.SlavePath(); },
     static_cast<std::uint32_t>(-9600), 8,
     [](const std::string& c) {
       return "Port " + c + " does not accept the speed -9600 bit/s";
     }},
    {"NineDataBits",
     [](const PtyPair& p, const fs::path&) { return "COM" + p.SlavePath(); },
     9600, 9,
     [](const std::string& c) {
       return "Port " + c + " does not accept 9 data bits";
     }},
    {"FourDataBits",
     [](const PtyPair& p, const fs::path&) { return "COM" + p.SlavePath(); },
     9600, 4,
     [](const std::string& c) {
       return "Port " + c + " does not accept 4 data bits";
     }},
};

class Comm32OpenFailure : public Comm32Test,
                          public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(Comm32OpenFailure, RaisesItsMessageAndLeavesNothingOpen) {
  const OpenFailure& c = GetParam();
  std::ofstream(dir_.path().toStdString() + "/file") << "not a port";
  port_.CommPort =
      QString::fromStdString(c.commPort(pty_, dir_.path().toStdString()));
  port_.BaudRate = c.baud;
  port_.Bits = c.bits;
  EXPECT_EQ(OpenError(), c.message(port_.CommPort.toStdString()));
  EXPECT_EQ(OpenKind(), c.kind);
  EXPECT_FALSE(port_.IsOpen());
  // The trace file was written and closed: it names what failed.
  const std::string trace = ReadFile("temp");
  EXPECT_NE(trace.find("Closed"), std::string::npos) << trace;

  // Nothing stayed open: the right settings open at once.
  port_.CommPort = QString::fromStdString("COM" + pty_.SlavePath());
  port_.BaudRate = 9600;
  port_.Bits = 8;
  port_.OpenPort();
  pty_.Write(std::string_view("1\x00\x00", 3));
  EXPECT_TRUE(WaitForChunks(1));
}

INSTANTIATE_TEST_SUITE_P(All, Comm32OpenFailure,
                         ::testing::ValuesIn(kOpenFailures),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Comm32Test, OtherLineSettingsThatThePortTakes) {
  for (std::uint32_t bits : {5u, 8u}) {
    port_.Bits = bits;
    port_.BaudRate = bits == 5 ? 115200 : 1200;
    ASSERT_NO_THROW(port_.OpenPort()) << bits;
    port_.ClosePort();
  }
}

#ifndef _WIN32
// The driver's hardware flow control stays; software flow control is always
// off, or report bytes 17 and 19 would be taken for XON/XOFF.
TEST_F(Comm32Test, HardwareFlowControlStaysSoftwareFlowControlGoes) {
  const int fd = ::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  tio.c_cflag |= CRTSCTS;
  tio.c_iflag |= IXON | IXOFF;
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);

  port_.OpenPort();
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  EXPECT_TRUE(tio.c_cflag & CRTSCTS);
  EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
  pty_.Write(std::string_view("1\x11\x13", 3));
  ASSERT_TRUE(WaitForChunks(1));
  EXPECT_EQ(Chunks()[0], QByteArray("1\x11\x13", 3));
  ::close(fd);
}
#endif

// This kernel's pseudo-terminals refuse 6 and 7 data bits themselves (the
// driver, not our range check); where a driver takes them the port opens.
TEST_F(Comm32Test, ADataBitCountTheDriverRefusesIsAnErrorNamingIt) {
  for (std::uint32_t bits : {6u, 7u}) {
    port_.Bits = bits;
    try {
      port_.OpenPort();
      port_.ClosePort();
    } catch (const ECommsError& e) {
      EXPECT_EQ(std::string(e.what()), "Port " + port_.CommPort.toStdString() +
                                           " does not accept " +
                                           std::to_string(bits) + " data bits");
      EXPECT_FALSE(port_.IsOpen());
    }
  }
  port_.Bits = 8;
  EXPECT_NO_THROW(port_.OpenPort());
}

TEST_F(Comm32Test, TheDeviceEndGoingAwayStopsTheReaderWithTheReason) {
  QSignalSpy failed(&port_, &TComm32::OnReadFailed);
  port_.OpenPort();
  pty_.Write(std::string_view("1\x00\x00", 3));
  ASSERT_TRUE(WaitForChunks(1));
  pty_.CloseMaster();
  ASSERT_TRUE(failed.wait(5000));
  EXPECT_EQ(
      failed.at(0).at(0).toString().toStdString(),
      "Reading port COM" + pty_.SlavePath() + " failed: the line was hung up");
  QTest::qWait(100);  // nothing else follows
  EXPECT_EQ(failed.count(), 1);
  port_.ClosePort();
  EXPECT_FALSE(port_.IsOpen());
}

// Our own messages follow MessageLanguage; the trace file stays English.
struct LanguageCase {
  const char* name;
  i18n::Language language;
  const char* speed;   // after "COM<path>"
  const char* bits;    // after "COM<path>"
  const char* hungUp;  // read failure, the port's name first
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

const LanguageCase kLanguages[] = {
    {"Latvian", i18n::lgLatvian, " nepieņem ātrumu 0 bit/s",
     " nepieņem 9 datu bitus", " nolasīšana neizdevās: līnija tika pārtraukta"},
    {"Russian", i18n::lgRussian, " не принимает скорость 0 бит/с",
     " не принимает 9 бит данных", " не удалось: линия была разорвана"},
    {"English", i18n::lgEnglish, " does not accept the speed 0 bit/s",
     " does not accept 9 data bits", " failed: the line was hung up"},
};
const char* kPrefix[][3] = {{"Ports ", "Ports ", "Porta "},
                            {"Порт ", "Порт ", "Чтение порта "},
                            {"Port ", "Port ", "Reading port "}};

class Comm32Messages : public Comm32Test,
                       public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(Comm32Messages, FollowTheLanguageGiven) {
  const LanguageCase& c = GetParam();
  const auto* prefix = kPrefix[c.language];
  const std::string name = port_.CommPort.toStdString();
  port_.MessageLanguage = c.language;
  port_.BaudRate = 0;
  EXPECT_EQ(OpenError(), prefix[0] + name + c.speed);
  port_.BaudRate = 9600;
  port_.Bits = 9;
  EXPECT_EQ(OpenError(), prefix[1] + name + c.bits);
  port_.Bits = 8;

  QSignalSpy failed(&port_, &TComm32::OnReadFailed);
  port_.OpenPort();
  pty_.CloseMaster();
  ASSERT_TRUE(failed.wait(5000));
  EXPECT_EQ(failed.at(0).at(0).toString().toStdString(),
            prefix[2] + name + c.hungUp);
  port_.ClosePort();
  const std::string trace = ReadFile("temp");
  EXPECT_NE(trace.find("Read failed: the line was hung up"), std::string::npos)
      << trace;
}

INSTANTIATE_TEST_SUITE_P(Languages, Comm32Messages,
                         ::testing::ValuesIn(kLanguages), [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Comm32Test, AFailureOfAnEndedRunIsNotReported) {
  QSignalSpy failed(&port_, &TComm32::OnReadFailed);
  // A descriptor of the test's own on the line: its lock on the device is
  // refused while the reader holds the port.
  const int line = ::open(pty_.SlavePath().c_str(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(line, 0);
  port_.OpenPort();
  pty_.CloseMaster();
  // The reader closes the port as it reports the failure: the failure is
  // queued to this thread, not yet handed over.
  EXPECT_TRUE(WaitWithoutEvents([&] {
    if (::flock(line, LOCK_EX | LOCK_NB) != 0) return false;
    ::flock(line, LOCK_UN);
    return true;
  }));
  ::close(line);
  port_.ClosePort();
  QTest::qWait(200);  // nothing follows
  EXPECT_EQ(failed.count(), 0);
}

}  // namespace
