// A real pseudo-terminal standing for the serial line: the test writes the
// device's bytes into the master, the code under test opens the slave path.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    slavePath_ = ptsname(master_);
    termios t{};
    tcgetattr(master_, &t);
    cfmakeraw(&t);
    tcsetattr(master_, TCSANOW, &t);
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int MasterFd() const { return master_; }

  void Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const ssize_t n = ::write(master_, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw std::runtime_error("write to the pseudo-terminal failed");
      p += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  void Write(const std::vector<std::uint8_t>& bytes) {
    Write(bytes.data(), bytes.size());
  }
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  // The device's end of the line goes away.
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string slavePath_;
};
