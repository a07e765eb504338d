#include "comm32/kept_line_flags.h"

#ifndef _WIN32
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace comm32 {

#ifdef _WIN32

// Windows keeps its own device control block; nothing to carry over here.
KeptLineFlags ReadKeptLineFlags(const std::string&) { return {}; }
bool RestoreKeptLineFlags(int, const KeptLineFlags&) { return true; }

#else

namespace {
constexpr tcflag_t kControl = PARENB | PARODD | CMSPAR | CRTSCTS;
}  // namespace

KeptLineFlags ReadKeptLineFlags(const std::string& path) {
  KeptLineFlags flags;
  // Non-blocking, so a modem line without carrier does not hold us here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return flags;
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    flags.valid = true;
    flags.controlFlags = tio.c_cflag & kControl;
  }
  ::close(fd);
  return flags;
}

bool RestoreKeptLineFlags(int fd, const KeptLineFlags& flags) {
  if (!flags.valid) return true;
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  tio.c_cflag = (tio.c_cflag & ~kControl) | flags.controlFlags;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

#endif

}  // namespace comm32
