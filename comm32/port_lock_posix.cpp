#include <sys/file.h>

#include <cerrno>

#include "comm32/port_lock.h"

namespace comm32 {

bool LockPortExclusively(PortHandle fd) {
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  // Only a lock held elsewhere refuses the port; a device or file system
  // without locks (ENOLCK, EINVAL) is used as before.
  return result == 0 || errno != EWOULDBLOCK;
}

}  // namespace comm32
