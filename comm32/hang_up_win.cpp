#include "comm32/hang_up.h"

namespace comm32 {

bool HungUp(QSerialPort&) { return false; }

}  // namespace comm32
