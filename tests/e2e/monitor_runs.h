// The fixture of the tests that run the real relay-monitor (or, where a
// test asks, relay-monitord) as a child process, each run in a temporary
// home of its own, its serial line a real pseudo-terminal.
#pragma once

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

namespace monitor_runs {

namespace fs = std::filesystem;
using relaysim::Bytes;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<fs::path> Files(const fs::path& folder,
                                   const std::string& end) {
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
inline void KeepFromChildren(PtyPair& line) {
  ::fcntl(line.MasterFd(), F_SETFD, FD_CLOEXEC);
}

inline std::size_t CountCrLf(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
}

// The child's clock is real: its dates and times become placeholders, here
// and in the lines expected.
inline std::string Masked(std::string bytes) {
  bytes = std::regex_replace(bytes, std::regex("\\d\\d/\\d\\d/\\d\\d"), "D");
  return std::regex_replace(bytes, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T");
}

// The bytes a save writes for a run that shows these reports, one chunk each.
inline std::string Expected(const std::vector<Bytes>& chunks) {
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
      // A tracer that is killed lets its tracee run on: the monitor first.
      if (const pid_t child = WrappedPid(); child > 0) ::kill(child, SIGKILL);
      monitor_.kill();
      monitor_.waitForFinished(5000);
    }
  }

  fs::path Home() const { return fs::path(home_.path().toStdString()); }
  // The service keeps a journal folder per station, named after its
  // configuration file.
  fs::path Journals() const {
    const fs::path folder = Home() / "state" / "relay-monitor";
    return service_ ? folder / "pump" : folder;
  }
  fs::path ServiceConfig() const { return Home() / "pump.ini"; }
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
    const std::string line = port.empty() ? pty_.SlavePath() : port;
    QStringList args = {"--port", QString::fromStdString(line)};
    if (start) args << "--start";
    QString program = QStringLiteral(RELAY_MONITOR);
#ifdef RELAY_MONITORD
    if (service_) {
      // The service always starts its run.
      std::ofstream(ServiceConfig())
          << "[port]\nfield=" << line
          << "\n[station]\nlogFolder=" << Logs().string() << "\n";
      program = QStringLiteral(RELAY_MONITORD);
      args = {"--config", QString::fromStdString(ServiceConfig().string())};
    }
#endif
    if (wrapper_.isEmpty()) {
      monitor.setProgram(program);
    } else {
      monitor.setProgram(wrapper_.front());
      args = wrapper_.mid(1) + QStringList{program} + args;
    }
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
  // The monitor's process under the wrapper (its one child); 0 while there
  // is none.
  pid_t WrappedPid() {
    if (wrapper_.isEmpty()) return 0;
    const auto own = static_cast<pid_t>(monitor_.processId());
    pid_t child = 0;
    std::ifstream("/proc/" + std::to_string(own) + "/task/" +
                  std::to_string(own) + "/children") >>
        child;
    return child;
  }
  // The monitor's process: the fixture's, or the one under the wrapper.
  pid_t MonitorPid() {
    if (wrapper_.isEmpty()) return static_cast<pid_t>(monitor_.processId());
    pid_t child = 0;
    WaitFor([&] { return (child = WrappedPid()) > 0; });
    return child;
  }
  // Sends `signal` and waits for the monitor's end; returns its exit status.
  int EndWith(int signal) {
    ::kill(MonitorPid(), signal);
    EXPECT_TRUE(
        WaitFor([&] { return monitor_.state() == QProcess::NotRunning; }));
    return monitor_.exitStatus() == QProcess::NormalExit ? monitor_.exitCode()
                                                         : -1;
  }

  QTemporaryDir home_;
  PtyPair pty_;
  QProcess monitor_;
  // A program the monitor runs under, with its options (a tracer).
  QStringList wrapper_;
  bool service_ = false;  // relay-monitord in place of the window
  const std::vector<Bytes> reports_ = {relaysim::StatusReport('0', 0x00FF),
                                       relaysim::StatusReport('1', 0x0001),
                                       relaysim::StatusReport('2', 0x0000)};
};

}  // namespace monitor_runs
