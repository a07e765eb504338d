#include "station/device_identity.h"

namespace station {

// A COM number names no adapter: every device at it is taken.
std::string DeviceIdentity(const std::string&, const std::filesystem::path&) {
  return {};
}

}  // namespace station
