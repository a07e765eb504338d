// Benchmark, the station service: the real relay-monitord as a child
// process on a pseudo-terminal, its service manager a NOTIFY_SOCKET of the
// benchmark's own, no system journal (its lines go to /dev/null). Measured:
// from the start of the process to READY=1 (an empty journal recovered
// first), its resident memory at rest and after `lines` log lines, and its
// processor time at one input change a second.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench.h"
#include "decoder/report_decoder.h"
#include "logstore/log_lines.h"
#include "tests/support/datagram_socket.h"
#include "tests/support/fake_host.h"
#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"

namespace bench {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

double TicksPerSecond() { return static_cast<double>(sysconf(_SC_CLK_TCK)); }

// VmRSS of a process, in bytes.
std::size_t ResidentBytesOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stoul(line.substr(6)) * 1024;
    }
  }
  return 0;
}

// User and system time of a process, every thread of it, in seconds (in
// clock ticks: /proc/<pid>/stat).
double ProcessorSecondsOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)),
                   std::istreambuf_iterator<char>());
  // The fields after the command's name in parentheses.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> f((std::istream_iterator<std::string>(fields)),
                             std::istream_iterator<std::string>());
  if (f.size() < 13) return 0;
  return (std::stod(f[11]) + std::stod(f[12])) / TicksPerSecond();
}

class Daemon {
 public:
  explicit Daemon(const fs::path& work)
      : work_(work), manager_(work / "notify") {
    fs::create_directories(work / "home");
  }
  ~Daemon() { Stop(); }

  // Starts the daemon on `port`; the moment of its start.
  Clock::time_point Start(const std::string& port) {
    std::ofstream(work_ / "pump.ini")
        << "[port]\nfield=" << port << "\n[save]\nautoSavePeriod=0\n"
        << "[window]\nlanguage=en\n"
        << "[station]\nlogFolder=" << (work_ / "logs").string() << "\n";
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("LC_ALL", "C.UTF-8");
    const QString home = QString::fromStdString((work_ / "home").string());
    env.insert("HOME", home);
    env.insert("XDG_STATE_HOME", home + "/state");
    env.insert("NOTIFY_SOCKET", QString::fromStdString(manager_.path()));
    env.insert("WATCHDOG_USEC", "30000000");
    process_.setProcessEnvironment(env);
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    const Clock::time_point started = Clock::now();
    process_.start(
        QStringLiteral(RELAY_MONITORD),
        {"--config", QString::fromStdString((work_ / "pump.ini").string())});
    process_.waitForStarted(10000);
    return started;
  }
  // The next message to the manager starting with `start`.
  std::optional<std::string> Told(const std::string& start,
                                  std::chrono::seconds within = 30s) {
    const auto until = Clock::now() + within;
    while (Clock::now() < until) {
      const auto m = manager_.Receive(100ms);
      if (m && m->rfind(start, 0) == 0) return m;
    }
    return std::nullopt;
  }
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(Pid(), SIGTERM);
    if (!process_.waitForFinished(30000)) process_.kill();
    process_.waitForFinished(5000);
  }
  pid_t Pid() const { return static_cast<pid_t>(process_.processId()); }
  // A manager that stops reading: its socket full.
  void FillManager() {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, manager_.path().c_str(),
                 sizeof address.sun_path - 1);
    while (::sendto(fd, "FILL", 4, MSG_DONTWAIT,
                    reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == 4) {
    }
    ::close(fd);
  }

 private:
  fs::path work_;
  DatagramSocket manager_;
  QProcess process_;
};

// "STATUS=line ok, 1,234 lines since the last save" -> 1234.
std::optional<long> LinesOf(const std::string& status) {
  static const std::regex shape("STATUS=line ok, ([0-9,]+) lines.*");
  std::smatch m;
  if (!std::regex_match(status, m, shape)) return std::nullopt;
  std::string digits = m[1];
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::stol(digits);
}

}  // namespace

void RunService(const Options& o, Report& report) {
  report.Section(
      "7. The station service: relay-monitord as a process on a "
      "pseudo-terminal,\n   its manager a NOTIFY_SOCKET, no system journal");

  // Start to READY, each time with an empty journal folder to recover.
  std::vector<double> readyMs;
  std::size_t restBytes = 0;
  for (int i = 0; i < o.serviceStarts; ++i) {
    QTemporaryDir work;
    PtyPair line;
    Daemon daemon(work.path().toStdString());
    const Clock::time_point started = daemon.Start(line.SlavePath());
    if (!daemon.Told("READY=1")) {
      report.Note("no READY=1 from relay-monitord");
      return;
    }
    readyMs.push_back(Ms(Clock::now() - started));
    if (i + 1 == o.serviceStarts) {
      std::this_thread::sleep_for(2s);  // at rest: its first run settled
      restBytes = ResidentBytesOf(daemon.Pid());
    }
  }
  const double medianReady = Percentile(readyMs, 50);
  report.Row("start to READY=1, median of " + Num(o.serviceStarts) + " (ms)",
             Num(medianReady, 1), "<= 100", medianReady <= 100);
  report.Row("start to READY=1, slowest (ms)",
             Num(*std::max_element(readyMs.begin(), readyMs.end()), 1));
  const double restMb = static_cast<double>(restBytes) / 1e6;
  report.Row("resident memory at rest (MB)", Num(restMb, 1), "<= 15",
             restMb <= 15);

  // One input change a second: the processor time it takes, with the
  // manager reading its socket and with the socket full and unread.
  for (const bool unread : {false, true}) {
    QTemporaryDir work;
    PtyPair line;
    Daemon daemon(work.path().toStdString());
    daemon.Start(line.SlavePath());
    daemon.Told("READY=1");
    if (unread) daemon.FillManager();
    line.Write(relaysim::StatusReport(relaysim::kControlStart, 0x0000));
    std::this_thread::sleep_for(1s);
    const double before = ProcessorSecondsOf(daemon.Pid());
    const Clock::time_point from = Clock::now();
    for (int s = 0; s < o.serviceSeconds; ++s) {
      line.Write(relaysim::StatusReport(relaysim::kInputChange,
                                        s % 2 ? 0x0000 : 0x0001));
      std::this_thread::sleep_for(1s);
    }
    const double share =
        (ProcessorSecondsOf(daemon.Pid()) - before) / SecondsSince(from) * 100;
    report.Row(
        std::string(unread ? "  the same, its manager's socket full "
                             "and unread"
                           : "processor at one report a second, " +
                                 Num(o.serviceSeconds) + " s (% of a core)"),
        Num(share, 3), "<= 0.1", share <= 0.1);
    if (!unread)
      report.Note("(counted in clock ticks: one tick in that time is " +
                  Num(100 / TicksPerSecond() / SecondsSince(from), 3) + " %)");
    if (unread) {
      const Clock::time_point term = Clock::now();
      daemon.Stop();
      const double ms = Ms(Clock::now() - term);
      report.Row("  SIGTERM to its end with that socket (ms)", Num(ms, 1),
                 "<= 3000", ms <= 3000);
    }
  }

  // A million lines: memory dumps back to back, 2048 bytes each, one chunk
  // each; the daemon tells how many lines it holds.
  {
    QTemporaryDir work;
    PtyPair line;
    Daemon daemon(work.path().toStdString());
    daemon.Start(line.SlavePath());
    daemon.Told("READY=1");
    const std::vector<std::uint8_t> dump = BenchMemoryDump();
    const auto lines = [&] {
      long held = 0;
      while (const auto s = daemon.Told("STATUS=line ok", 1s)) {
        held = std::max(held, LinesOf(*s).value_or(0));
      }
      return held;
    };
    const Clock::time_point from = Clock::now();
    long held = 0;
    while (held < o.lines) {
      for (int i = 0; i < 200; ++i) line.Write(dump);
      held = std::max(held, lines());
      if (SecondsSince(from) > 600) break;
    }
    const double seconds = SecondsSince(from);
    const std::size_t bytes = ResidentBytesOf(daemon.Pid());
    const double perLine =
        held > 0 ? static_cast<double>(bytes - std::min(bytes, restBytes)) /
                       static_cast<double>(held)
                 : 0;
    report.Row("lines held (memory dumps, 2048-byte chunks)", Num(held));
    report.Row("lines a second taken in", Num(held / seconds));
    // What the window's line store holds for the same lines.
    FakeHost host;
    decoder::ReportDecoder decoder(host);
    decoder.ReceiveData(dump.data(), dump.size());
    logstore::LogLines store;
    for (long i = 0; i < held && !host.lines.empty(); ++i) {
      store.Append(host.lines[static_cast<std::size_t>(i) % host.lines.size()]);
    }
    const double storeMb = static_cast<double>(store.BytesReserved()) / 1e6;
    const double afterMb = static_cast<double>(bytes) / 1e6;
    report.Row("the line store's own bytes for them (MB)", Num(storeMb, 1));
    report.Row("resident memory after them (MB)", Num(afterMb, 1),
               "<= 15 + " + Num(storeMb, 1), afterMb <= 15 + storeMb);
    report.Row("resident memory per line beyond rest (bytes)", Num(perLine, 1));
  }
}

}  // namespace bench
