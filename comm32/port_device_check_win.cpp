#include "comm32/port_device_check.h"

namespace comm32 {

std::optional<PortRefusal> CheckPortDevice(const std::string&) {
  return std::nullopt;
}

OpenCause PermissionRefusalCause(const std::string&) {
  // ERROR_ACCESS_DENIED: Windows opens a COM port for one program at a time.
  return OpenCause::kInUse;
}

}  // namespace comm32
