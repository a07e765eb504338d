/*
 * Turns the operator's port name into a system name through PosixPortName.
 */
#include "comm32/port_name.h"

namespace comm32 {

std::string SystemPortName(std::string_view commPort) {
  return PosixPortName(commPort);
}

}  // namespace comm32
