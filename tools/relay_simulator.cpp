// relay-simulator: plays the relay control device on a pseudo-terminal (or
// on a port it is given) so that the monitor has something to listen to.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/pty_pair.h"
#include "tools/device_reports.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kHelp =
    R"(Usage: relay-simulator [options]

Plays the relay control device. Without --port it opens a pseudo-terminal and
prints the path of its other end on the first line of standard output; give
that path to the monitor (relay-monitor --port /dev/pts/N). It then sends,
in a loop, a control start report, input changes a few seconds apart, a memory
dump with marked, empty and plain cells and a control stop report. On a
pseudo-terminal it sends only while the other end is open.

Options:
  --port PATH      send on this serial port instead of a pseudo-terminal
  --baud N         line speed of --port, and the pace of bytes (default 9600)
  --change-ms N    mean pause after an input change (default 3000)
  --burst          reports back to back, as fast as the line takes them
  --gap-ms N       reports with a fixed pause of N ms between them
  --numbered       send numbered input changes (report n carries n in its
                   state bytes) in place of the device's sequence
  --count N        stop after N reports (default: never)
  --seed N         seed of the random input changes (default 1)
  --help           this text
Progress goes to standard error.
)";

struct Options {
  std::optional<std::string> port;
  int baud = 9600;
  long changeMs = 3000;
  bool burst = false;
  std::optional<long> gapMs;
  bool numbered = false;
  std::optional<long long> count;
  unsigned seed = 1;
};

[[noreturn]] void Usage(const std::string& error) {
  std::fprintf(stderr, "relay-simulator: %s\n%s", error.c_str(), kHelp);
  std::exit(2);
}

long long Number(int& i, int argc, char** argv) {
  if (i + 1 >= argc) Usage(std::string(argv[i]) + " needs a number");
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(argv[++i], &end, 10);
  if (errno || *end || v < 0) Usage(std::string("not a number: ") + argv[i]);
  return v;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (a == "--port") {
      if (i + 1 >= argc) Usage("--port needs a path");
      o.port = argv[++i];
    } else if (a == "--baud") {
      o.baud = static_cast<int>(Number(i, argc, argv));
      if (o.baud < 50) Usage("--baud below 50");
    } else if (a == "--change-ms") {
      o.changeMs = static_cast<long>(Number(i, argc, argv));
    } else if (a == "--burst") {
      o.burst = true;
    } else if (a == "--gap-ms") {
      o.gapMs = static_cast<long>(Number(i, argc, argv));
    } else if (a == "--numbered") {
      o.numbered = true;
    } else if (a == "--count") {
      o.count = Number(i, argc, argv);
    } else if (a == "--seed") {
      o.seed = static_cast<unsigned>(Number(i, argc, argv));
    } else {
      Usage("unknown option " + std::string(a));
    }
  }
  return o;
}

speed_t SpeedConstant(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B9600;
  }
}

void MakeRaw(int fd, int baud) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  cfsetspeed(&t, SpeedConstant(baud));
  tcsetattr(fd, TCSANOW, &t);
}

class Line {
 public:
  explicit Line(const Options& o) {
    if (o.port) {
      fd_ = open(o.port->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      if (fd_ < 0) Fail("cannot open " + *o.port);
      MakeRaw(fd_, o.baud);
      path_ = *o.port;
      return;
    }
    try {
      pty_.emplace(PtyPair::Master::kNonBlocking);  // raw on both ends
    } catch (const std::exception& e) {
      Fail(e.what());
    }
    fd_ = pty_->MasterFd();
    path_ = pty_->SlavePath();
    // Opening and closing the other end once makes the master report a
    // hang-up for as long as nobody has it open: so we know when to send.
    const int other = open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (other >= 0) close(other);
  }

  const std::string& Path() const { return path_; }

  // Waits until someone has the other end open (pseudo-terminal only).
  void WaitForListener() {
    if (!pty_) return;
    bool waited = false;
    while (!Listening()) {
      Drain();
      waited = true;
      std::this_thread::sleep_for(20ms);
    }
    // Give a reader that has just opened the line time to set it up.
    if (waited) std::this_thread::sleep_for(100ms);
  }

  // Waits until the bytes sent have left: on a pseudo-terminal until the
  // listener has closed its end (5 s at most), as the line's data is lost
  // with our end.
  void Finish() {
    if (!pty_) {
      tcdrain(fd_);
      return;
    }
    const auto until = Clock::now() + 5s;
    while (Listening() && Clock::now() < until) {
      Drain();
      std::this_thread::sleep_for(20ms);
    }
  }

  // Writes all of `data`; false when the listener went away meanwhile (the
  // rest is dropped, as a real line drops what nobody receives).
  bool Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = write(fd_, data, size);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EIO) {
        Fail(std::string("write: ") + std::strerror(errno));
      }
      // Full (the listener reads slower than we send) or gone.
      if (pty_ && !Listening()) return false;
      pollfd p{fd_, POLLOUT, 0};
      poll(&p, 1, 50);
    }
    return true;
  }

 private:
  bool Listening() {
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, 0);
    return !(p.revents & POLLHUP);
  }
  // The monitor never sends; anything that comes back is dropped.
  void Drain() {
    char buf[256];
    while (read(fd_, buf, sizeof buf) > 0) {
    }
  }
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "relay-simulator: %s: %s\n", what.c_str(),
                 std::strerror(errno));
    std::exit(1);
  }

  std::optional<PtyPair> pty_;  // unless a port was given
  int fd_ = -1;
  std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  Line line(o);
  std::printf("%s\n", line.Path().c_str());
  std::fflush(stdout);

  relaysim::DeviceScript script(o.seed, std::chrono::milliseconds(o.changeMs));
  const bool paced = !o.burst && !o.gapMs && !o.numbered;
  // At the line's speed a byte takes 10 bit times; bytes go out in pieces
  // every 5 ms, well inside the monitor's 25 ms read interval.
  const std::size_t piece =
      std::max<std::size_t>(1, static_cast<std::size_t>(o.baud) / 10 / 200);

  for (long long n = 0; !o.count || n < *o.count; ++n) {
    relaysim::DeviceScript::Step step;
    if (o.numbered) {
      step = {relaysim::NumberedReport(static_cast<std::uint32_t>(n)),
              {},
              "numbered"};
    } else {
      step = script.Next();
    }
    line.WaitForListener();
    bool whole = true;
    if (paced) {
      for (std::size_t at = 0; at < step.report.size() && whole; at += piece) {
        const std::size_t size = std::min(piece, step.report.size() - at);
        whole = line.Write(step.report.data() + at, size);
        if (at + size < step.report.size()) std::this_thread::sleep_for(5ms);
      }
      std::fprintf(stderr, "%s, %zu bytes%s\n", step.what.c_str(),
                   step.report.size(), whole ? "" : " (listener gone)");
    } else {
      whole = line.Write(step.report.data(), step.report.size());
    }
    if (!whole) continue;
    if (paced) {
      std::this_thread::sleep_for(step.pauseAfter);
    } else if (o.gapMs) {
      std::this_thread::sleep_for(std::chrono::milliseconds(*o.gapMs));
    }
  }
  // The last bytes must reach the listener before our end goes away.
  line.Finish();
  return 0;
}
