// The real relay-monitor as a child process, each run in a temporary home of
// its own, its serial line a real pseudo-terminal: what a killed, signalled
// or blocked monitor leaves on disk, and what the next start makes of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "decoder/report_decoder.h"
#include "tests/support/fake_host.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"

namespace {

namespace fs = std::filesystem;
using relaysim::Bytes;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> Files(const fs::path& folder, const std::string& end) {
  std::vector<fs::path> files;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(folder, ignored)) {
    if (e.path().filename().string().ends_with(end)) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The monitor must not inherit the device's end of a line: a line whose
// other end it held would never hang up.
void KeepFromChildren(PtyPair& line) {
  ::fcntl(line.MasterFd(), F_SETFD, FD_CLOEXEC);
}

std::size_t CountCrLf(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
}

// The child's clock is real: its dates and times become placeholders, here
// and in the lines expected.
std::string Masked(std::string bytes) {
  bytes = std::regex_replace(bytes, std::regex("\\d\\d/\\d\\d/\\d\\d"), "D");
  return std::regex_replace(bytes, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T");
}

// The bytes a save writes for a run that shows these reports, one chunk each.
std::string Expected(const std::vector<Bytes>& chunks) {
  FakeHost host;
  host.date = "01/02/03";
  host.time = "04:05:06";
  decoder::ReportDecoder decoder(host);
  std::string bytes = " STARTS " + host.date + " " + host.time + "\r\n";
  for (const Bytes& c : chunks) decoder.ReceiveData(c.data(), c.size());
  for (const std::string& line : host.lines) bytes += line + "\r\n";
  return Masked(bytes);
}

class MonitorRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    KeepFromChildren(pty_);
  }
  void TearDown() override {
    if (monitor_.state() != QProcess::NotRunning) {
      monitor_.kill();
      monitor_.waitForFinished(5000);
    }
  }

  fs::path Home() const { return fs::path(home_.path().toStdString()); }
  fs::path Journals() const { return Home() / "state" / "relay-monitor"; }
  fs::path Logs() const { return Home() / "kelmira"; }
  std::vector<fs::path> JournalFiles() const {
    return Files(Journals(), ".log");
  }
  std::vector<fs::path> LogFiles() const { return Files(Logs(), ".txt"); }

  // Starts the monitor (`process`, else the fixture's) on the line (`port`,
  // else the pseudo-terminal's); `start`: Start COM once it is shown.
  void Launch(bool start, const std::string& port = {},
              QProcess* process = nullptr) {
    QProcess& monitor = process ? *process : monitor_;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_.path());
    env.insert("XDG_STATE_HOME", home_.path() + "/state");
    env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
    env.insert("XDG_RUNTIME_DIR", home_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LC_ALL", "C.UTF-8");
    monitor.setProcessEnvironment(env);
    monitor.setWorkingDirectory(home_.path());
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.setProgram(QStringLiteral(RELAY_MONITOR));
    QStringList args = {"--port", QString::fromStdString(
                                      port.empty() ? pty_.SlavePath() : port)};
    if (start) args << "--start";
    monitor.setArguments(args);
    monitor.start();
    ASSERT_TRUE(monitor.waitForStarted(10000));
  }
  bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
  }
  // The running monitor's one journal holds `lines` whole lines; returns
  // its bytes.
  // `notStartingWith`: bytes that a journal emptied since no longer start
  // with.
  std::string JournalWith(std::size_t lines,
                          const std::string& notStartingWith = {}) {
    std::string bytes;
    const bool seen = WaitFor([&] {
      const auto files = JournalFiles();
      bytes = files.size() == 1 ? ReadFile(files[0]) : std::string();
      return CountCrLf(bytes) >= lines &&
             (notStartingWith.empty() || !bytes.starts_with(notStartingWith));
    });
    EXPECT_TRUE(seen) << bytes;
    return bytes;
  }
  // Writes each report on `line` and waits for its lines in the journal
  // that holds `bytes`; returns the journal's bytes.
  std::string Show(PtyPair& line, const std::vector<Bytes>& reports,
                   std::string bytes) {
    for (const Bytes& report : reports) {
      const std::size_t before = CountCrLf(bytes);
      line.Write(report);
      bytes = JournalWith(before + 1);
    }
    return bytes;
  }
  // A run that shows these reports; returns the journal's bytes once they
  // are all there.
  std::string RunShowing(const std::vector<Bytes>& reports) {
    Launch(true);
    const std::string bytes = Show(pty_, reports, JournalWith(1));
    EXPECT_EQ(Masked(bytes), Expected(reports));
    return bytes;
  }
  // The next start has recovered the earlier run's journals: they are gone
  // (only once their file is whole and on disk) and `files` log files are
  // there.
  void WaitForRecovery(const std::vector<fs::path>& journals,
                       std::size_t files) {
    ASSERT_TRUE(WaitFor([&] {
      for (const fs::path& j : journals) {
        if (fs::exists(j)) return false;
      }
      return LogFiles().size() == files;
    }));
  }
  // Sends `signal` and waits for the monitor's end; returns its exit status.
  int EndWith(int signal) {
    ::kill(static_cast<pid_t>(monitor_.processId()), signal);
    EXPECT_TRUE(
        WaitFor([&] { return monitor_.state() == QProcess::NotRunning; }));
    return monitor_.exitStatus() == QProcess::NormalExit ? monitor_.exitCode()
                                                         : -1;
  }

  QTemporaryDir home_;
  PtyPair pty_;
  QProcess monitor_;
  const std::vector<Bytes> reports_ = {relaysim::StatusReport('0', 0x00FF),
                                       relaysim::StatusReport('1', 0x0001),
                                       relaysim::StatusReport('2', 0x0000)};
};

TEST_F(MonitorRuns, AKilledRunsLinesComeBackAtTheNextStartByteForByte) {
  const std::string shown = RunShowing(reports_);
  EndWith(SIGKILL);
  const auto journals = JournalFiles();
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_TRUE(LogFiles().empty());

  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  // Only the new monitor's own journal is left, and it holds nothing.
  ASSERT_TRUE(WaitFor([&] { return JournalFiles().size() == 1; }));
  EXPECT_EQ(ReadFile(JournalFiles()[0]), "");
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
  EXPECT_EQ(LogFiles().size(), 1u);
}

// The line goes and comes back (the port is a link, pointed at a second
// pseudo-terminal): with the journal working the loss saves nothing, the
// journal keeps every line through it, and after a kill they all come back
// in one file.
TEST_F(MonitorRuns, ALossSavesNothingAndTheJournalKeepsEveryLineThroughIt) {
  const fs::path port = Home() / "line";
  fs::create_symlink(pty_.SlavePath(), port);
  Launch(true, port.string());
  const std::string before = Show(pty_, {reports_[0]}, JournalWith(1));

  PtyPair second;
  KeepFromChildren(second);
  fs::create_symlink(second.SlavePath(), Home() / "line.new");
  fs::rename(Home() / "line.new", port);
  pty_.CloseMaster();  // the line is lost, then it is back
  std::string after = JournalWith(CountCrLf(before) + 2);
  EXPECT_TRUE(after.starts_with(before));
  EXPECT_TRUE(LogFiles().empty());
  after = Show(second, {reports_[1], reports_[2]}, after);
  EXPECT_TRUE(
      Masked(after).ends_with(Expected({reports_[0], reports_[1], reports_[2]})
                                  .substr(Expected({reports_[0]}).size())));
  EXPECT_TRUE(LogFiles().empty());
  EndWith(SIGKILL);
  const auto journals = JournalFiles();

  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), after);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
}

TEST_F(MonitorRuns, TwoMonitorsAtOnceKeepTwoJournalsAndEachComesBackOnce) {
  const std::string first = RunShowing({reports_[0]});
  const fs::path firstJournal = JournalFiles().at(0);

  // The second one's start leaves the first one's journal alone.
  PtyPair line;
  KeepFromChildren(line);
  QProcess other;
  Launch(true, line.SlavePath(), &other);
  fs::path secondJournal;
  std::string second;
  ASSERT_TRUE(WaitFor([&] {
    for (const fs::path& j : JournalFiles()) {
      if (j != firstJournal) secondJournal = j;
    }
    second = secondJournal.empty() ? "" : ReadFile(secondJournal);
    return CountCrLf(second) >= 1;
  }));
  line.Write(reports_[1]);
  ASSERT_TRUE(WaitFor([&] {
    second = ReadFile(secondJournal);
    return CountCrLf(second) >= 2;
  }));
  EXPECT_EQ(ReadFile(firstJournal), first);
  EXPECT_TRUE(LogFiles().empty());
  ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
  EndWith(SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return other.state() == QProcess::NotRunning; }));

  Launch(false);
  WaitForRecovery({firstJournal, secondJournal}, 2);
  std::vector<std::string> contents;
  for (const fs::path& file : LogFiles()) contents.push_back(ReadFile(file));
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
}

class MonitorSignalled : public MonitorRuns,
                         public ::testing::WithParamInterface<int> {};

TEST_P(MonitorSignalled, SavesEveryLineBeforeItExitsAndLeavesNothingToRecover) {
  const std::string shown = RunShowing(reports_);
  EXPECT_EQ(EndWith(GetParam()), 128 + GetParam());
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  EXPECT_TRUE(JournalFiles().empty());

  Launch(false);
  ASSERT_TRUE(WaitFor([&] { return JournalFiles().size() == 1; }));
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(LogFiles().size(), 1u);
  EXPECT_TRUE(JournalFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, MonitorSignalled,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(MonitorRuns, ASignalWhoseSaveFailsExitsAndTheJournalKeepsTheLines) {
  std::ofstream(Logs()) << "a file where the log folder should be";
  const std::string shown = RunShowing(reports_);
  EXPECT_EQ(EndWith(SIGTERM), 1);
  const auto journals = JournalFiles();
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_EQ(ReadFile(journals[0]), shown);

  fs::remove(Logs());
  Launch(false);
  WaitForRecovery(journals, 1);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(JournalFiles().empty());
}

}  // namespace
