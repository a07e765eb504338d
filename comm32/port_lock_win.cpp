#include "comm32/port_lock.h"

namespace comm32 {

// A Windows serial port is opened without sharing: a second open already
// fails, so there is nothing more to lock.
bool LockPortExclusively(PortHandle) { return true; }

}  // namespace comm32
