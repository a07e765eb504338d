// A real pseudo-terminal standing for the serial line: the device's side
// writes into the master, the code under test opens the slave path. Used by
// the tests, the benchmark and the device simulator.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class PtyPair {
 public:
  // A blocking master waits in write() while the line is full; a
  // non-blocking one lets the caller decide (Write waits on poll, WriteUntil
  // can be stopped). Both ends are raw: the line carries bytes, not text.
  enum class Master { kBlocking, kNonBlocking };

  explicit PtyPair(Master mode = Master::kBlocking) {
    // Close-on-exec: a program the test starts must not keep the device's
    // end of a line alive.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC |
                           (mode == Master::kNonBlocking ? O_NONBLOCK : 0));
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      CloseMaster();
      throw std::runtime_error("no pseudo-terminal");
    }
    slavePath_ = ptsname(master_);
    // termios set through the master belongs to the pair.
    termios t{};
    if (tcgetattr(master_, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(master_, TCSANOW, &t);
    }
  }
  ~PtyPair() {
    CloseMaster();
    if (heldSlave_ >= 0) ::close(heldSlave_);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }

  // Writes all of `data`, waiting while the line is full, and returns how
  // much was written: less only when the write fails or `stop` is set while
  // it waits.
  std::size_t WriteUntil(const void* data, std::size_t size,
                         const std::atomic<bool>& stop) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    while (written < size) {
      const ssize_t n = ::write(master_, p + written, size - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
      if (stop) break;
      pollfd room{master_, POLLOUT, 0};
      ::poll(&room, 1, 20);
    }
    return written;
  }

  // Writes all of `data` or throws.
  void Write(const void* data, std::size_t size) {
    static const std::atomic<bool> never{false};
    if (WriteUntil(data, size, never) != size)
      throw std::runtime_error("write to the pseudo-terminal failed");
  }
  void Write(const std::vector<std::uint8_t>& bytes) {
    Write(bytes.data(), bytes.size());
  }
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  // The device's end of the line goes away. The pair's number stays taken
  // until this object ends: a monitor still retrying the old path (tests run
  // in parallel) must never open another test's new pseudo-terminal that got
  // the same number. Where the slave cannot be opened (a non-root user
  // against a port held exclusively) the number is freed as before.
  void CloseMaster() {
    if (master_ < 0) return;
    if (heldSlave_ < 0) {
      heldSlave_ = ::open(slavePath_.c_str(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int heldSlave_ = -1;
  std::string slavePath_;
};
