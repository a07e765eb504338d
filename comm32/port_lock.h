// An exclusive advisory lock on an opened port, so that two programs that
// both lock (another monitor among them) never share one line, whatever name
// each opened it by.
#pragma once

#include <QSerialPort>
#include <utility>

namespace comm32 {

// A file descriptor, or a Windows handle.
using PortHandle = decltype(std::declval<QSerialPort&>().handle());

// Locks the opened port without waiting. False only when another open of the
// same device holds the lock; a system that cannot lock it at all lets the
// port be used.
bool LockPortExclusively(PortHandle handle);

}  // namespace comm32
