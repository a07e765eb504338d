// Parity and hardware flow control stay as the driver has them: Qt's open
// resets them to "none", so they are read before the port opens and put back
// once it is open. Software flow control is not kept: a tty starts with it on,
// and it would swallow report bytes 17 and 19 as XON/XOFF. Windows keeps its
// own device control block, so there nothing is carried over.
#pragma once

#include <string>

class QSerialPort;

namespace comm32 {

struct KeptLineFlags {
  bool valid = false;
  unsigned long controlFlags = 0;  // parity and hardware flow control
};

// Reads them from the device at `path`; invalid when it cannot be read
// (nothing is then put back).
KeptLineFlags ReadKeptLineFlags(const std::string& path);

// Puts them back on the open `port`. False when the driver refuses.
bool RestoreKeptLineFlags(QSerialPort& port, const KeptLineFlags& flags);

}  // namespace comm32
