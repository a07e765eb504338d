#include "comm32/port_name.h"

namespace comm32 {

// Windows opens "COM1", "COM10", ... by the name itself.
std::string SystemPortName(std::string_view commPort) {
  return std::string(commPort);
}

}  // namespace comm32
