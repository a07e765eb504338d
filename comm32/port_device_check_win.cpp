#include "comm32/port_device_check.h"

namespace comm32 {

std::optional<PortRefusal> CheckPortDevice(const std::string&) {
  return std::nullopt;
}

}  // namespace comm32
