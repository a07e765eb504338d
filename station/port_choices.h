// The ports the operator may choose for the station's line: the entries of
// the list under the port field, from the ports the system has now.
#pragma once

#include <functional>
#include <vector>

#include "comm32/port_list.h"

namespace station {

using PortEntry = comm32::PortEntry;
using PortLister = std::function<std::vector<PortEntry>()>;

inline std::vector<PortEntry> SystemPorts() {
  return comm32::SystemPortEntries();
}

}  // namespace station
