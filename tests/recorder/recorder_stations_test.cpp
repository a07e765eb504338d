// The recorder with real stations: two relay-monitord processes, each on a
// pseudo-terminal fed with the device's reports, publishing through their
// outboxes to a real broker; the recorder killed twenty times during the
// flood and the broker restarted once. Every line the stations logged is in
// the history exactly once, compared with the stations' own log files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "tests/recorder/recorder_process.h"
#include "tests/support/child_environment.h"
#include "tests/support/journal_socket.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tools/device_reports.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::size_t CountCrLf(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos;
       at += 2)
    ++n;
  return n;
}

// The lines of every log file in `folder`.
std::multiset<std::string> FileLines(const fs::path& folder) {
  std::multiset<std::string> lines;
  if (!fs::exists(folder)) return lines;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    const std::string bytes = ReadAll(entry.path());
    for (std::size_t at = 0, end;
         (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.insert(bytes.substr(at, end - at));
  }
  return lines;
}

// Whether the daemons started here find no system journal (they would
// write into the machine's).
bool NoJournalForChildren() {
  return JournalSocket::Unavailable().empty() ||
         !fs::exists("/run/systemd/journal/socket");
}

// One station: relay-monitord on a pseudo-terminal of its own.
class Station {
 public:
  Station(const fs::path& home, const std::string& name, int port)
      : home_(home), name_(name) {
    ::fcntl(pty_.MasterFd(), F_SETFD, FD_CLOEXEC);
    Configure(port);
  }
  ~Station() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  void Configure(int port) {
    std::ofstream(Config()) << "[port]\nfield=" << pty_.SlavePath()
                            << "\n[station]\nlogFolder=" << Logs().string()
                            << "\n[window]\nlanguage=en\n[mqtt]\nenabled=true\n"
                               "host=127.0.0.1\nport="
                            << port << "\n";
  }
  void Start() {
    QProcessEnvironment env =
        ChildEnvironment(QString::fromStdString(home_.string()));
    env.insert("LC_ALL", "C.UTF-8");
    process_.setProcessEnvironment(env);
    // Its lines go to a file of the test's, not into the test's output.
    process_.setStandardErrorFile(
        QString::fromStdString((home_ / (name_ + ".err")).string()));
    process_.setWorkingDirectory(QString::fromStdString(home_.string()));
    process_.start(QStringLiteral(RELAY_MONITORD),
                   {"--config", QString::fromStdString(Config().string())});
    ASSERT_TRUE(process_.waitForStarted(10000));
  }
  // A report on the line, and its lines in the station's journal.
  bool Report(const std::vector<std::uint8_t>& bytes, std::size_t lines) {
    const std::size_t before = Shown();
    pty_.Write(bytes);
    return QTest::qWaitFor([&] { return Shown() >= before + lines; }, 30000);
  }
  std::size_t Shown() const {
    const fs::path folder = home_ / "state" / "relay-monitor" / name_;
    std::size_t n = 0;
    if (!fs::exists(folder)) return 0;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".log")
        n += CountCrLf(ReadAll(entry.path()));
    return n;
  }
  int Stop() {
    ::kill(pid_t(process_.processId()), SIGTERM);
    process_.waitForFinished(30000);
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode()
                                                         : -1;
  }
  fs::path Logs() const { return home_ / ("logs-" + name_); }
  const std::string& name() const { return name_; }

 private:
  fs::path Config() const { return home_ / (name_ + ".ini"); }
  fs::path home_;
  std::string name_;
  PtyPair pty_;
  QProcess process_;
};

TEST(RecorderStationsTest, KilledTwentyTimesItKeepsEveryLoggedLineOnce) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  TempFolder folder;
  fs::create_directories(folder.path() / "broker");
  MosquittoBroker broker(folder.path() / "broker");
  ASSERT_TRUE(broker.running()) << broker.output();
  const auto config = folder.path() / "recorder.ini";
  std::ofstream(config) << "[mqtt]\nhost=127.0.0.1\nport=" << broker.port()
                        << "\n[recorder]\ndatabase="
                        << (folder.path() / "plant.sqlite").string()
                        << "\nclientId=recorder-e2e\n";
  RecorderProcess recorder(config);
  ASSERT_TRUE(recorder.Start()) << recorder.output();

  Station pump(folder.path(), "pump", broker.port());
  Station fan(folder.path(), "fan", broker.port());
  pump.Start();
  fan.Start();
  for (Station* s : {&pump, &fan}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return s->Shown() >= 1; }, 30000));
    ASSERT_TRUE(s->Report(relaysim::StatusReport('0', 0xFFFF), 19));
  }
  std::mt19937 random(20);
  int report = 0;
  for (int kill = 0; kill < 20; ++kill) {
    // Every input changes in each report: 16 events a report.
    for (int i = 0; i < 3; ++i, ++report) {
      for (Station* s : {&pump, &fan}) {
        ASSERT_TRUE(s->Report(
            relaysim::StatusReport('1', report % 2 ? 0xFFFF : 0x0000), 16));
      }
    }
    QTest::qWait(int(random() % 100));
    recorder.Kill();
    if (kill == 10) {
      broker.Restart();
      ASSERT_TRUE(broker.running()) << broker.output();
    }
    ASSERT_TRUE(recorder.Start()) << recorder.output();
  }
  for (Station* s : {&pump, &fan}) {
    ASSERT_TRUE(s->Report(relaysim::StatusReport('2', 0x0000), 19));
    EXPECT_EQ(s->Stop(), 0);
  }

  // Each station's logged lines, against the history's lines of that
  // station (the save and the stop follow the file; they are not in it).
  std::map<std::string, std::multiset<std::string>> expected;
  for (Station* s : {&pump, &fan}) {
    expected[s->name()] = FileLines(s->Logs());
    ASSERT_GE(expected[s->name()].size(), 19u + 60u * 16u + 19u) << s->name();
  }
  std::map<std::string, std::multiset<std::string>> recorded;
  std::set<std::string> keys;
  bool once = true;
  QDeadlineTimer deadline(90000);
  do {
    recorded.clear();
    keys.clear();
    once = true;
    const auto rows = recorder.History();
    for (std::size_t i = 1; i < rows.size(); ++i) {
      const auto& r = rows[i];
      if (r.size() < 9) continue;
      once &= keys.insert(r[0] + "/" + r[1] + ":" + r[2]).second;
      if (r[4] == "save" || r[4] == "runStop" || r[4] == "recovery") continue;
      std::istringstream text(r[8]);
      for (std::string line; std::getline(text, line);)
        recorded[r[0]].insert(line);
    }
    if (recorded == expected) break;
    QTest::qWait(250);
  } while (!deadline.hasExpired());
  EXPECT_TRUE(once) << "an event is in the history twice";
  for (const auto& [station, lines] : expected) {
    EXPECT_TRUE(recorded[station] == lines)
        << station << ": " << recorded[station].size() << " lines recorded, "
        << lines.size() << " logged\n"
        << recorder.output();
  }
}

}  // namespace
