// Whether the device a port name opens may be used as a serial line.
#pragma once

#include <optional>
#include <string>

#include "comm32/comms_error.h"

namespace comm32 {

// Why a port is refused before it is opened: the trace line and the
// message shown to the operator.
struct PortRefusal {
  std::string note;
  std::string message;
  ErrorKind kind;
  std::string systemReason;
  OpenCause cause;
};

// On POSIX the port must be a character device: a file or anything else
// that opens is refused before it is used as one. Windows opens ports only
// through its device namespace, so nothing is refused there.
std::optional<PortRefusal> CheckPortDevice(const std::string& systemName);

// What an open the system refused for want of permission means: POSIX
// tells a user without the rights (access denied) from another program's
// hold on a port the user may open (in use); on Windows a port another
// program has open is refused so.
OpenCause PermissionRefusalCause(const std::string& systemName);

}  // namespace comm32
