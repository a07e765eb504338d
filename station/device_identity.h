// Which device stands behind a port's name: at a reconnect the port is opened
// again only when it is the same device, never another adapter that now
// holds the name.
#pragma once

#include <filesystem>
#include <string>

namespace station {

// The device's stable name: the entry of `byIdFolder` (the system's
// /dev/serial/by-id, which names an adapter by vendor, product and serial
// number) that leads to the same device as `port`. Empty when none does or
// the platform has no such names.
std::string DeviceIdentity(const std::string& port,
                           const std::filesystem::path& byIdFolder);

}  // namespace station
