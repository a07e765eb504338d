// The real relay-monitord as a child process, its serial line a real
// pseudo-terminal, its home, state and log folders in a temporary folder,
// its service manager a NOTIFY_SOCKET of the test's own and its journal
// either a native socket of the test's own or none (standard error): the
// same lines and files as the window for the same bytes, the manager told
// when it is ready, alive and stopping, a port waited for, a kill recovered,
// the manager's signals, and every configuration it cannot use refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decoder/report_decoder.h"
#include "mqtt/outbox.h"
#include "mqtt/payloads.h"
#include "tests/support/child_environment.h"
#include "tests/support/datagram_socket.h"
#include "tests/support/fake_host.h"
#include "tests/support/files.h"
#include "tests/support/journal_socket.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_pub.h"
#include "tests/support/mosquitto_sub.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"
#include "tools/device_reports.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using relaysim::Bytes;

std::size_t CountCrLf(const std::string& bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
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

// The children's clocks are real: their dates and times become
// placeholders (C.UTF-8: %x is mm/dd/yy, %X hh:mm:ss).
std::string Masked(std::string bytes) {
  bytes = std::regex_replace(bytes, std::regex("\\d\\d/\\d\\d/\\d\\d"), "D");
  return std::regex_replace(bytes, std::regex("\\d\\d:\\d\\d:\\d\\d"), "T");
}

// The log lines of a run that shows these reports, one chunk each: the
// start line, then the decoder's.
std::vector<std::string> ExpectedLines(const std::vector<Bytes>& chunks) {
  FakeHost host;
  host.date = "01/02/03";
  host.time = "04:05:06";
  decoder::ReportDecoder decoder(host);
  std::vector<std::string> lines = {" STARTS " + host.date + " " + host.time};
  for (const Bytes& c : chunks) decoder.ReceiveData(c.data(), c.size());
  lines.insert(lines.end(), host.lines.begin(), host.lines.end());
  return lines;
}
std::string Expected(const std::vector<Bytes>& chunks) {
  std::string bytes;
  for (const std::string& line : ExpectedLines(chunks)) bytes += line + "\r\n";
  return Masked(bytes);
}

bool WaitFor(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 20000);
}

// Whether every thread of the process is stopped (by SIGSTOP), as /proc
// tells; waits for it up to 20 s.
bool WaitForStopped(pid_t pid) {
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  const auto allStopped = [&] {
    std::error_code error;
    bool any = false;
    for (const auto& task : fs::directory_iterator(tasks, error)) {
      const std::string stat = ReadFile(task.path() / "stat");
      const auto name_end = stat.rfind(')');
      if (name_end == std::string::npos || name_end + 2 >= stat.size() ||
          stat[name_end + 2] != 'T') {
        return false;
      }
      any = true;
    }
    return any && !error;
  };
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!allStopped()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The device's end of a line stays with the test.
void KeepFromChildren(PtyPair& line) {
  ::fcntl(line.MasterFd(), F_SETFD, FD_CLOEXEC);
}

// Whether a daemon started by this test finds no system journal: the test
// thread's own empty /run/systemd where it can have one, else only where
// none runs.
bool NoJournalForChildren() {
  return JournalSocket::Unavailable().empty() ||
         !fs::exists("/run/systemd/journal/socket");
}

// One program the test runs: standard error gathered as it comes.
class Child {
 public:
  Child() {
    connect_ =
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { err_ += process_.readAllStandardError(); });
  }
  ~Child() {
    QObject::disconnect(connect_);
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  void Start(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env, const fs::path& cwd) {
    process_.setProcessEnvironment(env);
    process_.setWorkingDirectory(QString::fromStdString(cwd.string()));
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.start();
    ASSERT_TRUE(process_.waitForStarted(10000));
  }
  // Standard error so far, as UTF-8.
  std::string Err() {
    err_ += process_.readAllStandardError();
    return err_.toStdString();
  }
  bool ErrHolds(const std::string& text) {
    return WaitFor([&] { return Err().find(text) != std::string::npos; });
  }
  pid_t Pid() const { return static_cast<pid_t>(process_.processId()); }
  // Sends `signal` and waits for the end; the exit status, -1 for a crash.
  int EndWith(int signal) {
    ::kill(Pid(), signal);
    return Ended();
  }
  int Ended() {
    EXPECT_TRUE(
        WaitFor([&] { return process_.state() == QProcess::NotRunning; }));
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode()
                                                         : -1;
  }
  QProcess& process() { return process_; }

 private:
  QProcess process_;
  QByteArray err_;
  QMetaObject::Connection connect_;
};

class DaemonRuns : public ::testing::Test {
 protected:
  void SetUp() override { KeepFromChildren(pty_); }

  fs::path Home() const { return folder_.path(); }
  fs::path Config() const { return Home() / "pump.ini"; }
  fs::path Logs() const { return Home() / "logs"; }
  fs::path Journals() const {
    return Home() / "state" / "relay-monitor" / "pump";
  }
  std::vector<fs::path> LogFiles() const { return Files(Logs(), ".txt"); }
  std::vector<fs::path> JournalFiles() const {
    return Files(Journals(), ".log");
  }

  // The station's configuration: `port`, else the pseudo-terminal.
  void WriteConfig(const std::string& more = {}, const std::string& port = {}) {
    WriteFile(Config(),
              "[port]\nfield=" + (port.empty() ? pty_.SlavePath() : port) +
                  "\n[station]\nlogFolder=" + Logs().string() + "\n" + more);
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env =
        ChildEnvironment(QString::fromStdString(Home().string()));
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("NOTIFY_SOCKET", QString::fromStdString(manager_.path()));
    return env;
  }
  void Launch(Child& daemon, QProcessEnvironment env) {
    daemon.Start(QStringLiteral(RELAY_MONITORD),
                 {"--config", QString::fromStdString(Config().string())}, env,
                 Home());
  }
  void Launch(Child& daemon) { Launch(daemon, Environment()); }

  // A message to the manager that starts with `start` and was not taken
  // yet, in the order they came (the state line may come before or after
  // READY=1).
  struct Message {
    std::string text;
    std::chrono::system_clock::time_point at;  // when it reached the socket
  };
  std::optional<Message> Next(const std::string& start) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    for (std::size_t i = 0;; ++i) {
      while (i == told_.size()) {
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        if (const auto m = manager_.ReceiveStamped(500ms)) {
          told_.push_back({{m->bytes, m->arrived}, false});
        }
      }
      if (!told_[i].taken && told_[i].message.text.starts_with(start)) {
        told_[i].taken = true;
        return told_[i].message;
      }
    }
  }
  std::optional<std::string> Told(const std::string& start) {
    const auto m = Next(start);
    if (!m) return std::nullopt;
    return m->text;
  }
  // Everything told so far counts as taken.
  void TakeAll() {
    while (const auto m = manager_.ReceiveStampedNow()) {
      told_.push_back({{m->bytes, m->arrived}, false});
    }
    for (auto& t : told_) t.taken = true;
  }

  // The daemon's one journal holds `lines` whole lines; its bytes.
  std::string JournalWith(std::size_t lines) {
    std::string bytes;
    EXPECT_TRUE(WaitFor([&] {
      const auto files = JournalFiles();
      bytes = files.size() == 1 ? ReadFile(files[0]) : std::string();
      return CountCrLf(bytes) >= lines;
    })) << bytes;
    return bytes;
  }

  TempFolder folder_;
  PtyPair pty_;
  DatagramSocket manager_{folder_.path() / "notify"};
  struct Heard {
    Message message;
    bool taken;
  };
  std::vector<Heard> told_;
  const std::vector<Bytes> reports_ = {
      relaysim::StatusReport('0', 0x00FF), relaysim::StatusReport('1', 0x00FE),
      relaysim::MemoryDumpReport({{.year = 2010,
                                   .month = 1,
                                   .day = 21,
                                   .hour = 14,
                                   .minute = 5,
                                   .second = 9,
                                   .bits = 0x0F0F},
                                  {.empty = true}}),
      relaysim::StatusReport('2', 0x0000)};
};

// The window's lines for the same bytes: the window and the daemon, each on
// a line of its own, get the same reports; both journals show every line,
// SIGTERM saves, and the two files are the same but for the clock.
TEST_F(DaemonRuns, LinesAndFilesAreTheWindows) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  PtyPair windowLine;
  KeepFromChildren(windowLine);
  const fs::path windowHome = Home() / "window";
  fs::create_directories(windowHome / "home");
  QProcessEnvironment windowEnv =
      ChildEnvironment(QString::fromStdString(windowHome.string()));
  windowEnv.insert("LC_ALL", "C.UTF-8");
  windowEnv.insert("QT_QPA_PLATFORM", "offscreen");
  Child window;
  window.Start(
      QStringLiteral(RELAY_MONITOR),
      {"--start", "--port", QString::fromStdString(windowLine.SlavePath())},
      windowEnv, windowHome);
  WriteConfig();
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));

  const fs::path windowJournals = windowHome / "state" / "relay-monitor";
  const auto windowJournal = [&](std::size_t lines) {
    std::string bytes;
    EXPECT_TRUE(WaitFor([&] {
      const auto files = Files(windowJournals, ".log");
      bytes = files.size() == 1 ? ReadFile(files[0]) : std::string();
      return CountCrLf(bytes) >= lines;
    }));
    return bytes;
  };
  std::vector<Bytes> sent;
  for (const Bytes& report : reports_) {
    sent.push_back(report);
    const std::size_t lines = ExpectedLines(sent).size();
    windowLine.Write(report);
    pty_.Write(report);
    windowJournal(lines);
    JournalWith(lines);
  }

  EXPECT_EQ(window.EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
  const auto windowFiles = Files(windowHome / "home" / "kelmira", ".txt");
  ASSERT_EQ(windowFiles.size(), 1u);
  ASSERT_EQ(LogFiles().size(), 1u);
  const std::string daemonFile = ReadFile(LogFiles()[0]);
  EXPECT_EQ(Masked(daemonFile), Masked(ReadFile(windowFiles[0])));
  EXPECT_EQ(Masked(daemonFile), Expected(reports_));
  // Nothing is left to recover.
  EXPECT_TRUE(JournalFiles().empty());

  // Without a journal, standard error has every line but the separators,
  // in the log's order, with the save naming its file; each line with its
  // priority for the manager and the station's name, none blank.
  std::istringstream err(daemon.Err());
  std::vector<std::string> errLines;
  static const std::regex prefixed("<[3-6]>pump: (.+)");
  for (std::string l; std::getline(err, l);) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(l, m, prefixed)) << l;
    errLines.push_back(m.size() > 1 ? m[1].str() : l);
  }
  std::size_t at = 0;
  for (const std::string& line : ExpectedLines(reports_)) {
    if (line == " ") continue;
    while (at < errLines.size() && Masked(errLines[at]) != Masked(line)) ++at;
    ASSERT_LT(at, errLines.size()) << "not on standard error: " << line;
  }
  EXPECT_NE(
      daemon.Err().find("Žurnāls saglabāts failā " + LogFiles()[0].string()),
      std::string::npos)
      << daemon.Err();
}

// A manager that reads nothing: its socket full from the start, the daemon
// takes every report and ends within 3 s of SIGTERM; READY is there once
// the manager reads again.
TEST_F(DaemonRuns, AManagerThatReadsNothingHoldsNothingUp) {
  WriteConfig();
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
  QProcessEnvironment env = Environment();
  env.insert("WATCHDOG_USEC", "200000");  // a message every 100 ms
  Child daemon;
  Launch(daemon, env);
  std::string shown = JournalWith(1);
  for (const Bytes& report : reports_) {
    const std::size_t before = CountCrLf(shown);
    pty_.Write(report);
    shown = JournalWith(before + 1);
  }

  // The manager reads again: what was owed comes.
  for (int i = 0; i < filled; ++i) ASSERT_EQ(manager_.ReceiveNow(), "FILL");
  const auto ready = Next("READY=1");
  ASSERT_TRUE(ready);

  // Full again, then SIGTERM.
  const int again = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  while (::sendto(again, "FILL", 4, MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == 4) {
  }
  ::close(again);
  const auto term = std::chrono::steady_clock::now();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - term, 3s);
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_EQ(Masked(ReadFile(LogFiles()[0])), Expected(reports_));
}

// READY once the run is started, a state line, the watchdog at half its
// interval, none while the process is stopped, STOPPING at the end.
TEST_F(DaemonRuns, TellsTheManagerReadyAliveStatusAndStopping) {
  WriteConfig("[window]\nlanguage=en\n");
  QProcessEnvironment env = Environment();
  env.insert("WATCHDOG_USEC", "300000");
  Child daemon;
  Launch(daemon, env);
  ASSERT_TRUE(Told("READY=1"));
  const auto status = Told("STATUS=line");
  ASSERT_TRUE(status);
  EXPECT_TRUE(std::regex_match(
      *status, std::regex("STATUS=line ok, [0-9,]+ lines since the last save")))
      << *status;

  // Once at the start, then every 150 ms: a timer of the loop may be late,
  // never early, so four periods after the first take at least 600 ms.
  const auto first = Next("WATCHDOG=1");
  ASSERT_TRUE(first);
  std::optional<Message> last;
  for (int i = 0; i < 4; ++i) {
    last = Next("WATCHDOG=1");
    ASSERT_TRUE(last);
  }
  EXPECT_GE(last->at - first->at, 570ms);

  // A process that does not run feeds no watchdog.
  ASSERT_EQ(::kill(daemon.Pid(), SIGSTOP), 0);
  ASSERT_TRUE(WaitForStopped(daemon.Pid()));
  TakeAll();  // what it sent before it stopped
  // Nothing follows: a running process would have fed it four times.
  EXPECT_EQ(manager_.Receive(600ms), std::nullopt);
  ASSERT_EQ(::kill(daemon.Pid(), SIGCONT), 0);
  EXPECT_TRUE(Told("WATCHDOG=1"));

  ::kill(daemon.Pid(), SIGTERM);
  EXPECT_TRUE(Told("STOPPING=1"));
  EXPECT_EQ(daemon.Ended(), 0);
  EXPECT_EQ(LogFiles().size(), 1u);
}

// A port that is not there yet is waited for, said so, and used once it
// appears.
TEST_F(DaemonRuns, WaitsForAMissingPortAndLogsItsComing) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  const fs::path port = Home() / "ttyPump";
  WriteConfig("[window]\nlanguage=en\n", port.string());
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  EXPECT_EQ(Told("STATUS=w"), "STATUS=waiting for " + port.string());
  EXPECT_TRUE(daemon.ErrHolds(" PORT NOT OPENED ")) << daemon.Err();

  fs::create_symlink(pty_.SlavePath(), port);
  EXPECT_TRUE(daemon.ErrHolds(" LINE BACK ")) << daemon.Err();
  EXPECT_TRUE(Told("STATUS=line ok, "));
  pty_.Write(reports_[1]);
  EXPECT_TRUE(daemon.ErrHolds("NDP2  Connect.  ")) << daemon.Err();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_NE(ReadFile(LogFiles()[0]).find("NDP2  Connect.  "),
            std::string::npos);
}

// The auto-save period saves as the window's timer does, and the journal
// names each file.
TEST_F(DaemonRuns, SavesByItsAutoSavePeriod) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  WriteConfig("[window]\nlanguage=en\n[save]\nautoSavePeriod=1\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  pty_.Write(reports_[1]);
  ASSERT_TRUE(daemon.ErrHolds("NDP2  Connect.  "));
  // A period later a file holds the line, with no stop.
  fs::path saved;
  ASSERT_TRUE(WaitFor([&] {
    for (const fs::path& f : LogFiles()) {
      if (ReadFile(f).find("NDP2  Connect.  ") != std::string::npos) saved = f;
    }
    return !saved.empty();
  }));
  EXPECT_TRUE(daemon.ErrHolds("The log was saved to " + saved.string()))
      << daemon.Err();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
}

// kill -9, then a start: the lines of the killed run come back byte for
// byte in a file that the journal names, before the service is ready.
TEST_F(DaemonRuns, AKillIsRecoveredAtTheNextStart) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  WriteConfig();
  std::string shown;
  {
    Child daemon;
    Launch(daemon);
    ASSERT_TRUE(Told("READY=1"));
    shown = JournalWith(1);
    for (const Bytes& report : {reports_[0], reports_[1]}) {
      const std::size_t before = CountCrLf(shown);
      pty_.Write(report);
      shown = JournalWith(before + 1);
    }
    EXPECT_EQ(daemon.EndWith(SIGKILL), -1);
  }
  ASSERT_TRUE(LogFiles().empty());
  EXPECT_EQ(Masked(shown), Expected({reports_[0], reports_[1]}));

  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_EQ(ReadFile(LogFiles()[0]), shown);
  EXPECT_TRUE(daemon.ErrHolds(
      "Iepriekšējais darbs beidzās bez saglabāšanas; tā rindas (" +
      std::to_string(CountCrLf(shown)) + ") ierakstītas failā " +
      LogFiles()[0].string()))
      << daemon.Err();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
}

// The entries of the system journal, read from its native socket: the log
// line as MESSAGE=, the station, the input with its name and state, the
// priority by what happened, the save with its file.
TEST_F(DaemonRuns, FilesItsEventsInTheJournalWithTheirFields) {
  if (const std::string why = JournalSocket::Unavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  JournalSocket journal;
  journal.Listen();
  WriteConfig("[station]\nname=Pump house\n[relays]\ninput2=Sūknis\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  // The entries with `event`, gathered until `enough` says so.
  std::vector<JournalEntry> entries;
  const auto Gather = [&](const std::function<bool()>& enough) {
    while (!enough()) {
      const auto e = journal.Next(20s);
      if (!e) return false;
      entries.push_back(*e);
    }
    return true;
  };
  const auto Has = [&](const std::string& event) {
    return [&entries, event] {
      return std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
        return e.count("RELAY_EVENT") && e.at("RELAY_EVENT") == event;
      });
    };
  };
  ASSERT_TRUE(Gather(Has("run-start")));
  const auto listing = [&] {
    return std::count_if(entries.begin(), entries.end(),
                         [](const JournalEntry& e) {
                           return e.at("RELAY_EVENT") == "control-start" &&
                                  e.count("RELAY_INPUT");
                         });
  };
  pty_.Write(reports_[0]);  // inputs 1-8 in state 0, 9-16 in state 1
  // One entry per input, none for the separators.
  ASSERT_TRUE(Gather([&] { return listing() == 16; }));
  pty_.Write(relaysim::StatusReport('1', 0x00FD));
  ASSERT_TRUE(Gather(Has("input-change")));
  const JournalEntry& change = entries.back();
  EXPECT_EQ(change.at("RELAY_STATION"), "Pump house");
  EXPECT_EQ(change.at("RELAY_INPUT"), "2");
  EXPECT_EQ(change.at("RELAY_INPUT_NAME"), "Sūknis");
  EXPECT_EQ(change.at("RELAY_STATE"), "1");
  EXPECT_EQ(change.at("PRIORITY"), "6");
  EXPECT_TRUE(std::regex_match(
      change.at("MESSAGE"),
      std::regex(
          "Sūknis  Ieslegts\\.  \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << change.at("MESSAGE");
  EXPECT_EQ(listing(), 16);
  EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const auto& e) {
    return e.at("MESSAGE") == " ";
  }));

  pty_.CloseMaster();  // the line is lost: a warning, naming the port
  ASSERT_TRUE(Gather(Has("line-lost")));
  const JournalEntry& lost = *std::find_if(
      entries.begin(), entries.end(),
      [](const auto& e) { return e.at("RELAY_EVENT") == "line-lost"; });
  EXPECT_EQ(lost.at("PRIORITY"), "4");
  EXPECT_EQ(lost.at("RELAY_PORT"), pty_.SlavePath());
  EXPECT_NE(lost.at("MESSAGE").find(" SAKARI ZUDUŠI "), std::string::npos);

  ::kill(daemon.Pid(), SIGTERM);
  ASSERT_TRUE(Gather(Has("save")));
  const JournalEntry& save = entries.back();
  EXPECT_EQ(save.at("RELAY_EVENT"), "save");
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_EQ(save.at("RELAY_FILE"), LogFiles()[0].string());
  EXPECT_EQ(daemon.Ended(), 0);
  // With a journal, standard error stays empty.
  EXPECT_EQ(daemon.Err(), "");
}

// The journal's own tools: the system's journald, run in the test's own
// file systems over /run and the journal's folders, takes the entries, and
// journalctl finds input 2's history by its field.
TEST_F(DaemonRuns, JournalctlFindsAnInputsHistory) {
  if (const std::string why = JournalSocket::Unavailable(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const fs::path journald = "/lib/systemd/systemd-journald";
  if (!fs::exists(journald) || !fs::exists("/usr/bin/journalctl") ||
      !fs::is_directory("/run/log")) {
    GTEST_SKIP() << "no systemd-journald and journalctl here";
  }
  // Whatever journald writes stays in file systems of this test's own.
  for (const char* folder : {"/run/log", "/var/log/journal"}) {
    if (fs::is_directory(folder)) {
      ASSERT_EQ(::mount("tmpfs", folder, "tmpfs", 0, "mode=0755"), 0) << folder;
    }
  }
  Child journal;
  journal.Start(QString::fromStdString(journald.string()), {},
                QProcessEnvironment::systemEnvironment(), Home());
  ASSERT_TRUE(
      WaitFor([] { return fs::exists("/run/systemd/journal/socket"); }));

  WriteConfig("[relays]\ninput2=Sūknis\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  pty_.Write(reports_[0]);  // inputs 1-8 in state 0
  ASSERT_TRUE(WaitFor([&] {
    const auto files = JournalFiles();
    return files.size() == 1 && CountCrLf(ReadFile(files[0])) >= 20;
  }));
  pty_.Write(relaysim::StatusReport('1', 0x00FD));  // input 2 to state 1
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);

  // journalctl's export format: "NAME=value" lines, a blank line after
  // each entry.
  std::vector<JournalEntry> history;
  EXPECT_TRUE(WaitFor([&] {
    QProcess query;
    query.start("journalctl", {"--no-pager", "-o", "export",
                               "RELAY_STATION=pump", "RELAY_INPUT=2"});
    if (!query.waitForFinished(10000)) return false;
    history.clear();
    JournalEntry entry;
    for (const QByteArray& line : query.readAllStandardOutput().split('\n')) {
      if (line.isEmpty()) {
        if (!entry.empty()) history.push_back(entry);
        entry.clear();
        continue;
      }
      const qsizetype equals = line.indexOf('=');
      if (equals > 0) {
        entry[line.left(equals).toStdString()] =
            line.mid(equals + 1).toStdString();
      }
    }
    if (!entry.empty()) history.push_back(entry);
    return history.size() >= 2;
  })) << history.size();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].at("RELAY_EVENT"), "control-start");
  EXPECT_EQ(history[0].at("RELAY_STATE"), "0");
  EXPECT_EQ(history[0].at("MESSAGE"), "Sūknis  Izslegts.");
  EXPECT_EQ(history[1].at("RELAY_EVENT"), "input-change");
  EXPECT_EQ(history[1].at("RELAY_STATE"), "1");
  EXPECT_EQ(history[1].at("RELAY_INPUT_NAME"), "Sūknis");
  EXPECT_EQ(history[1].at("PRIORITY"), "6");
  EXPECT_EQ(history[1].at("SYSLOG_IDENTIFIER"), "relay-monitord");
  EXPECT_TRUE(history[1].at("MESSAGE").starts_with("Sūknis  Ieslegts.  "));
  journal.EndWith(SIGTERM);
}

// SIGHUP saves and takes the configuration anew; one that no longer reads
// is not taken, and the journal says why.
TEST_F(DaemonRuns, ReReadsTheConfigurationOnHangUp) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  WriteConfig("[window]\nlanguage=en\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  pty_.Write(reports_[0]);
  ASSERT_TRUE(daemon.ErrHolds("START kontrol"));

  WriteConfig("[window]\nlanguage=en\n[relays]\ninput1=Sūknis\n");
  ::kill(daemon.Pid(), SIGHUP);
  ASSERT_TRUE(daemon.ErrHolds("The configuration was read again"))
      << daemon.Err();
  EXPECT_EQ(LogFiles().size(), 1u);  // the save
  pty_.Write(relaysim::StatusReport('1', 0x00FE));
  EXPECT_TRUE(daemon.ErrHolds("Sūknis  Connect.  ")) << daemon.Err();

  WriteConfig("[window]\nlanguage=en\n[relays]\ninput1=Vārsts\ninput17=x\n");
  ::kill(daemon.Pid(), SIGHUP);
  EXPECT_TRUE(daemon.ErrHolds(
      "The configuration was not re-read, the running one is kept: " +
      Config().string() + ": relays/input17: unknown key"))
      << daemon.Err();
  pty_.Write(relaysim::StatusReport('1', 0x00FF));
  EXPECT_TRUE(daemon.ErrHolds("Sūknis  Disconnect.  ")) << daemon.Err();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
  EXPECT_EQ(LogFiles().size(), 3u);
}

// A window and a service on one port refuse each other through its lock:
// the service waits, saying why, and takes the line once the window ends.
TEST_F(DaemonRuns, AWindowOnItsPortIsWaitedFor) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  const fs::path windowHome = Home() / "window";
  fs::create_directories(windowHome / "home");
  QProcessEnvironment windowEnv =
      ChildEnvironment(QString::fromStdString(windowHome.string()));
  windowEnv.insert("LC_ALL", "C.UTF-8");
  windowEnv.insert("QT_QPA_PLATFORM", "offscreen");
  Child window;
  window.Start(QStringLiteral(RELAY_MONITOR),
               {"--start", "--port", QString::fromStdString(pty_.SlavePath())},
               windowEnv, windowHome);
  // The window's run has started once its journal holds the start line.
  ASSERT_TRUE(WaitFor([&] {
    const auto files = Files(windowHome / "state" / "relay-monitor", ".log");
    return files.size() == 1 && CountCrLf(ReadFile(files[0])) >= 1;
  }));

  WriteConfig("[window]\nlanguage=en\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  EXPECT_EQ(Told("STATUS=w"), "STATUS=waiting for " + pty_.SlavePath());
  EXPECT_TRUE(daemon.ErrHolds("another program holds the port"))
      << daemon.Err();

  EXPECT_EQ(window.EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(daemon.ErrHolds(" LINE BACK ")) << daemon.Err();
  pty_.Write(reports_[1]);
  EXPECT_TRUE(daemon.ErrHolds("NDP2  Connect.  ")) << daemon.Err();
  // SIGINT stops as SIGTERM does: saved, status 0.
  EXPECT_EQ(daemon.EndWith(SIGINT), 0);
  ASSERT_EQ(LogFiles().size(), 1u);
  EXPECT_NE(ReadFile(LogFiles()[0]).find("NDP2  Connect.  "),
            std::string::npos);
}

// With [mqtt] enabled the station is on the plant's broker: online while it
// runs, each input's state retained, the events with their log lines, and
// offline once it has stopped; the journal tells the connection.
TEST_F(DaemonRuns, PublishesToThePlantsBroker) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  fs::create_directories(Home() / "broker");
  MosquittoBroker broker(Home() / "broker");
  ASSERT_TRUE(broker.running()) << broker.output();
  MosquittoSub plant(broker.port(), QByteArray("relay-monitor/#"));
  ASSERT_TRUE(plant.WaitFor([&] { return plant.subscribed(); }));
  WriteConfig(
      "[window]\nlanguage=en\n[mqtt]\nenabled=true\nhost=localhost\n"
      "port=" +
      broker.portText().toStdString() + "\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  EXPECT_TRUE(plant.WaitFor([&] {
    const auto status = plant.On("relay-monitor/pump/status");
    return !status.empty() && status.back().payload == "online";
  })) << plant.log();
  EXPECT_TRUE(daemon.ErrHolds("MQTT")) << daemon.Err();

  pty_.Write(reports_[0]);
  ASSERT_TRUE(daemon.ErrHolds("START kontrol"));
  pty_.Write(relaysim::StatusReport('1', 0x00FE));
  EXPECT_TRUE(plant.WaitFor([&] {
    for (const auto& m : plant.On("relay-monitor/pump/event")) {
      if (m.payload.contains("NDP2  Connect.  ")) return true;
    }
    return false;
  })) << plant.log();
  EXPECT_TRUE(plant.WaitForCount("relay-monitor/pump/input/1", 1));

  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
  EXPECT_TRUE(plant.WaitFor([&] {
    const auto status = plant.On("relay-monitor/pump/status");
    return !status.empty() && status.back().payload == "offline";
  })) << plant.log();
}

// The lines of every log file in `folder`, in no particular order.
std::multiset<std::string> FileLines(const std::vector<fs::path>& files) {
  std::multiset<std::string> lines;
  for (const fs::path& f : files) {
    const std::string bytes = ReadFile(f);
    for (std::size_t at = 0, end;
         (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.insert(bytes.substr(at, end - at));
  }
  return lines;
}

// The broker away while the station logs, the station killed, then killed
// again at random moments while it sends what its outbox kept: every line
// of the log reaches the broker in an event, each event under one id only.
TEST_F(DaemonRuns, EveryEventReachesTheBrokerOnceThroughKillsWhileItWasAway) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  fs::create_directories(Home() / "broker");
  // The subscriber falls behind a replay at times: the broker keeps all
  // it has for it.
  MosquittoBroker::Options keepAll;
  keepAll.extra = "max_queued_messages 0\n";
  // Away at first: a port that refuses connections, bound so that no
  // other test's broker takes it.
  const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(
      ::bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address),
      0);
  ASSERT_EQ(
      ::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const auto configFor = [&](int port) {
    WriteConfig(
        "[window]\nlanguage=en\n[mqtt]\nenabled=true\nhost=127.0.0.1\n"
        "station=pump\nport=" +
        std::to_string(port) + "\n");
  };
  configFor(ntohs(address.sin_port));
  const QByteArray kEvents = "relay-monitor/pump/event";
  const auto tally = [&] {
    return mqtt::Outbox::Peek(Journals() / "outbox.sqlite",
                              QString::fromUtf8(kEvents))
        .value_or(mqtt::OutboxTally{});
  };
  const auto held = [&] { return tally().events; };

  // 1 + 40 x 16 events: the start, then every input changing 40 times.
  {
    Child daemon;
    Launch(daemon);
    ASSERT_TRUE(Told("READY=1"));
    // One report per chunk, as the device sends them.
    std::string shown = JournalWith(1);
    for (int i = -1; i < 40; ++i) {
      const std::size_t before = CountCrLf(shown);
      pty_.Write(i < 0 ? relaysim::StatusReport('0', 0xFFFF)
                       : relaysim::StatusReport('1', i % 2 ? 0xFFFF : 0x0000));
      shown = JournalWith(before + 16);
    }
    ASSERT_TRUE(WaitFor([&] { return held() >= 642; })) << held();
    EXPECT_EQ(daemon.EndWith(SIGKILL), -1);
  }
  EXPECT_GE(CountCrLf(ReadFile(JournalFiles().at(0))), 600u);

  // An earlier run's events that never reached the broker, many of them,
  // so that the replay lasts long enough to be killed in.
  const QString earlier = QStringLiteral("00000000feedface");
  {
    mqtt::Outbox outbox(Journals() / "outbox.sqlite",
                        QString::fromUtf8(kEvents));
    ASSERT_TRUE(outbox.Open());
    std::vector<mqtt::OutboxEvent> events;
    mqtt::LogEvent e;
    e.at = QDateTime::currentDateTime();
    e.input = 1;
    e.name = "NDP2";
    for (int seq = 1; seq <= 10'000; ++seq) {
      e.state = seq % 2;
      e.text = "earlier " + std::to_string(seq);
      events.push_back({0, earlier, seq, mqtt::EventPayload(e, earlier, seq)});
    }
    outbox.Append(events);
  }
  const std::int64_t kEarlier = 10'000;

  ::close(refusing);
  MosquittoBroker broker(Home() / "broker", keepAll);
  ASSERT_TRUE(broker.running()) << broker.output();
  configFor(broker.port());
  MosquittoSub sub(broker.port(), kEvents);
  ASSERT_TRUE(sub.WaitFor([&] { return sub.subscribed(); }));
  std::mt19937 random(std::random_device{}());
  int duringReplay = 0;  // a loaded machine may finish one first
  for (int kill = 0; kill < 10; ++kill) {
    const std::int64_t before = held();
    Child daemon;
    Launch(daemon);
    ASSERT_TRUE(Told("READY=1"));
    // The recovery of the killed run and the new run's start are in the
    // outbox.
    ASSERT_TRUE(WaitFor([&] { return held() >= before + 2; }));
    // The kill comes at a random moment of the replay: once the daemon
    // has marked a random part of what is left (up to a quarter), and a
    // random fraction of a millisecond later.
    const std::int64_t left = tally().unacknowledged;
    const std::int64_t target = std::uniform_int_distribution<std::int64_t>(
        left * 3 / 4, std::max<std::int64_t>(0, left - 1))(random);
    EXPECT_TRUE(WaitFor([&] {
      sub.Poll();
      return tally().unacknowledged <= target;
    }));
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution(0, 2000)(random)));
    if (tally().unacknowledged > 0) ++duringReplay;
    EXPECT_EQ(daemon.EndWith(SIGKILL), -1);
  }
  {
    const std::int64_t before = held();
    Child daemon;
    Launch(daemon);
    ASSERT_TRUE(Told("READY=1"));
    // This run's recovery and start are in the outbox and acknowledged,
    // and so is everything before them.
    ASSERT_TRUE(WaitFor([&] {
      sub.Poll();
      const mqtt::OutboxTally t = tally();
      return t.events > kEarlier + 642 && t.events >= before + 2 &&
             t.unacknowledged == 0;
    }));
    EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
  }
  EXPECT_GE(duringReplay, 1);
  // The stop's own two events (save, runStop) that the broker did not
  // acknowledge within the stop's short wait stay in the outbox for the next
  // start: kept, not lost, and no line of the log's.
  const std::int64_t waiting = tally().unacknowledged;
  EXPECT_LE(waiting, 2);
  const std::int64_t stored = held() - waiting;
  // Over ten thousand messages through a subscriber process: each read once,
  // with time enough on a loaded machine.
  std::set<QString> ids;
  std::size_t read = 0;
  ASSERT_TRUE(sub.WaitFor(
      [&] {
        const auto& all = sub.messages();
        for (; read < all.size(); ++read) {
          if (all[read].topic == kEvents)
            ids.insert(
                QJsonDocument::fromJson(all[read].payload)["id"].toString());
        }
        return std::int64_t(ids.size()) >= stored;
      },
      120000))
      << ids.size() << " of " << stored;

  // Each id one payload; the log's lines, every run's, each in one event.
  std::map<QString, QByteArray> byId;
  std::multiset<std::string> published;
  for (const auto& m : sub.On(kEvents)) {
    const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
    const QString id = o["id"].toString();
    const auto [it, first] = byId.emplace(id, m.payload);
    if (!first) {
      EXPECT_EQ(it->second, m.payload) << id.toStdString();
      continue;
    }
    const QString kind = o["kind"].toString();
    if (kind == u"save" || kind == u"runStop" || kind == u"recovery" ||
        id.startsWith(earlier))
      continue;
    for (const QString& line : o["text"].toString().split(u'\n'))
      published.insert(line.toStdString());
  }
  EXPECT_EQ(std::int64_t(byId.size()), stored);
  const std::multiset<std::string> logged = FileLines(LogFiles());
  EXPECT_GE(logged.size(), 600u + 11u);
  EXPECT_TRUE(published == logged)
      << published.size() << " lines published, " << logged.size() << " logged";
}

// What someone else publishes on the station's retained topics, a forged
// "offline" or "lost", is corrected within seconds and told in the
// journal.
TEST_F(DaemonRuns, CorrectsAForgedOfflineAndLostOnItsTopics) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  fs::create_directories(Home() / "broker");
  MosquittoBroker broker(Home() / "broker");
  ASSERT_TRUE(broker.running()) << broker.output();
  MosquittoSub plant(broker.port(), QByteArray("relay-monitor/pump/#"));
  ASSERT_TRUE(plant.WaitFor([&] { return plant.subscribed(); }));
  WriteConfig(
      "[window]\nlanguage=en\n[mqtt]\nenabled=true\nhost=localhost\n"
      "port=" +
      broker.portText().toStdString() + "\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  const auto last = [&](const char* kind) {
    const auto seen = plant.On(QByteArray("relay-monitor/pump/") + kind);
    return seen.empty() ? QByteArray() : seen.back().payload;
  };
  // Running on its line: "ok" is its own value there.
  ASSERT_TRUE(plant.WaitFor([&] {
    return last("status") == "online" && last("line") == "ok";
  })) << plant.log();
  const std::size_t lines = plant.On("relay-monitor/pump/line").size();

  ASSERT_TRUE(MosquittoPub(broker.port(), "relay-monitor/pump/status",
                           "offline", true));
  ASSERT_TRUE(MosquittoPub(broker.port(), "relay-monitor/pump/line",
                           "lost: forged", true));
  // Corrected at once (milliseconds here); the deadline is a loaded
  // machine's, not a measure of the correction.
  EXPECT_TRUE(plant.WaitFor(
      [&] {
        return plant.On("relay-monitor/pump/line").size() >= lines + 2 &&
               last("status") == "online" && last("line") == "ok";
      },
      30000))
      << plant.log();
  EXPECT_TRUE(daemon.ErrHolds("foreign values on the station's topics"))
      << daemon.Err();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
}

// A broker the configuration names but that cannot be used is refused at
// the start, before anything runs.
TEST_F(DaemonRuns, RefusesABrokerItCannotUse) {
  WriteFile(Home() / "password", "secret\n");
  fs::permissions(Home() / "password", fs::perms::owner_read |
                                           fs::perms::group_read |
                                           fs::perms::others_read);
  WriteConfig("[mqtt]\nenabled=true\nuser=pump\npasswordFile=" +
              (Home() / "password").string() + "\n");
  Child daemon;
  Launch(daemon);
  EXPECT_EQ(daemon.Ended(), 78);
  EXPECT_NE(daemon.Err().find(Config().string() + ": mqtt/passwordFile: "),
            std::string::npos)
      << daemon.Err();
  EXPECT_TRUE(LogFiles().empty());
}

// A new port on SIGHUP restarts the run there: the old line's lines saved,
// the new line's reports logged.
TEST_F(DaemonRuns, ANewPortOnHangUpRestartsTheRunThere) {
  if (!NoJournalForChildren()) GTEST_SKIP() << "a system journal runs here";
  WriteConfig("[window]\nlanguage=en\n");
  Child daemon;
  Launch(daemon);
  ASSERT_TRUE(Told("READY=1"));
  pty_.Write(reports_[1]);
  ASSERT_TRUE(daemon.ErrHolds("NDP2  Connect.  "));

  PtyPair second;
  KeepFromChildren(second);
  WriteConfig("[window]\nlanguage=en\n[relays]\ninput2=Sūknis\n",
              second.SlavePath());
  ::kill(daemon.Pid(), SIGHUP);
  ASSERT_TRUE(daemon.ErrHolds("The configuration was read again"))
      << daemon.Err();
  ASSERT_EQ(LogFiles().size(), 1u);  // Stop COM's save
  EXPECT_NE(ReadFile(LogFiles()[0]).find("NDP2  Connect.  "),
            std::string::npos);
  second.Write(relaysim::StatusReport('1', 0x0002 ^ 0xFFFF));
  EXPECT_TRUE(daemon.ErrHolds("Sūknis  Connect.  ")) << daemon.Err();
  EXPECT_EQ(daemon.EndWith(SIGTERM), 0);
}

// Command lines and configurations it cannot use: the status, one line on
// standard error, nothing written anywhere.
struct RefusalCase {
  const char* name;
  std::function<QStringList(const fs::path& home)> arguments;
  int status;
  std::string line;  // standard error's one line, "<config>" for the file
  bool asNobody = false;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusesToRun : public ::testing::TestWithParam<RefusalCase> {};

// Every entry below `root`.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    entries.push_back(e.path().string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

QStringList WithConfig(const fs::path& home, const std::string& text) {
  WriteFile(home / "pump.ini", text);
  return {"--config", QString::fromStdString((home / "pump.ini").string())};
}

TEST_P(RefusesToRun, WithOneLineAndNothingWritten) {
  const RefusalCase& c = GetParam();
  TempFolder folder;
  const fs::path home = folder.path();
  QStringList arguments = c.arguments(home);
  QString program = QStringLiteral(RELAY_MONITORD);
  if (c.asNobody) {
    // Root reads every file: the daemon runs as nobody to be refused.
    if (::geteuid() == 0) {
      fs::permissions(home, fs::perms::all, fs::perm_options::add);
      arguments = QStringList{"--reuid=nobody", "--regid=nogroup",
                              "--clear-groups", program} +
                  arguments;
      program = QStringLiteral("setpriv");
    }
  }
  const std::vector<std::string> before = Tree(home);
  QProcess daemon;
  daemon.setProcessEnvironment(
      ChildEnvironment(QString::fromStdString(home.string())));
  daemon.setWorkingDirectory(QString::fromStdString(home.string()));
  daemon.start(program, arguments);
  ASSERT_TRUE(daemon.waitForFinished(20000));
  EXPECT_EQ(daemon.exitCode(), c.status);
  const std::string err = daemon.readAllStandardError().toStdString();
  if (!c.line.empty()) {
    std::string line = c.line;
    const std::string config = (home / "pump.ini").string();
    if (const auto at = line.find("<config>"); at != std::string::npos) {
      line.replace(at, 8, config);
    }
    EXPECT_EQ(err, line + "\n");
  }
  EXPECT_EQ(daemon.readAllStandardOutput(), "");
  EXPECT_EQ(Tree(home), before);
}

const RefusalCase kRefusals[] = {
    {"NoConfig", [](const fs::path&) { return QStringList{}; }, 2, {}},
    {"UnknownOption",
     [](const fs::path& h) { return WithConfig(h, "") << "--bogus"; },
     2,
     {}},
    {"Missing",
     [](const fs::path& h) {
       return QStringList{"--config",
                          QString::fromStdString((h / "pump.ini").string())};
     },
     78, "<config>: file: cannot be read: No such file or directory"},
    {"Unreadable",
     [](const fs::path& h) {
       const QStringList a = WithConfig(h, "[port]\nfield=1\n");
       fs::permissions(h / "pump.ini", fs::perms::none);
       return a;
     },
     78, "<config>: file: cannot be read: Permission denied", true},
    {"UnknownKey",
     [](const fs::path& h) { return WithConfig(h, "[port]\nfeld=1\n"); }, 78,
     "<config>: port/feld: unknown key"},
    {"WrongKind",
     [](const fs::path& h) { return WithConfig(h, "[line]\nreconnect=yes\n"); },
     78, "<config>: line/reconnect: must be true or false"},
    {"PortOfTenThousand",
     [](const fs::path& h) {
       return WithConfig(h, "[port]\nfield=" + std::string(10000, 'x') + "\n");
     },
     78, "<config>: port/field: is longer than 4096 characters"},
    {"LogFolderCannotBeMade",
     [](const fs::path& h) {
       WriteFile(h / "file", "");
       return WithConfig(
           h, "[station]\nlogFolder=" + (h / "file/logs").string() + "\n");
     },
     78,
     "<config>: station/logFolder: the folder cannot be made: Not a "
     "directory"},
};
INSTANTIATE_TEST_SUITE_P(Refusals, RefusesToRun, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(DaemonCommandLine, HelpAndVersionWriteNothing) {
  TempFolder folder;
  for (const char* option : {"--help", "--version"}) {
    QProcess daemon;
    daemon.setProcessEnvironment(
        ChildEnvironment(QString::fromStdString(folder.path().string())));
    daemon.setWorkingDirectory(QString::fromStdString(folder.path().string()));
    daemon.start(QStringLiteral(RELAY_MONITORD), {option});
    ASSERT_TRUE(daemon.waitForFinished(20000));
    EXPECT_EQ(daemon.exitCode(), 0);
    const QString out = QString::fromUtf8(daemon.readAllStandardOutput());
    if (std::string(option) == "--version") {
      EXPECT_EQ(out, "relay-monitord " RELAY_PROJECT_VERSION "\n");
    } else {
      EXPECT_TRUE(out.contains("--config <FILE>")) << out.toStdString();
    }
  }
  EXPECT_TRUE(Tree(folder.path()).empty());
}

}  // namespace
