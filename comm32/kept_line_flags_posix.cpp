#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QSerialPort>

#include "comm32/kept_line_flags.h"

namespace comm32 {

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

bool RestoreKeptLineFlags(QSerialPort& port, const KeptLineFlags& flags) {
  if (!flags.valid) return true;
  const int fd = port.handle();
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return false;
  tio.c_cflag = (tio.c_cflag & ~kControl) | flags.controlFlags;
  return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace comm32
