#include <poll.h>

#include <QSerialPort>

#include "comm32/hang_up.h"

namespace comm32 {

bool HungUp(QSerialPort& port) {
  pollfd p{port.handle(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

}  // namespace comm32
