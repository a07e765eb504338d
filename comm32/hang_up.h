// Whether a failed read means the other end hung up the line.
#pragma once

class QSerialPort;

namespace comm32 {

// True when the open `port` reports a hang-up (a pseudo-terminal whose
// other end closed, a modem that dropped carrier). Windows reports no such
// state through Qt: always false there.
bool HungUp(QSerialPort& port);

}  // namespace comm32
