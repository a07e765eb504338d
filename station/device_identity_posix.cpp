/*
 * Resolves the port and the folder's links to real paths and returns the name of the first link
 * that matches.
 */
#include <system_error>

#include "station/device_identity.h"

namespace station {

std::string DeviceIdentity(const std::string& port,
                           const std::filesystem::path& byIdFolder) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(port, error);
  if (error) return {};
  for (const auto& entry :
       std::filesystem::directory_iterator(byIdFolder, error)) {
    // An error of its own, so a dangling link skips just its entry.
    std::error_code ignored;
    if (std::filesystem::canonical(entry.path(), ignored) == device && !ignored)
      return entry.path().filename().string();
  }
  return {};
}

}  // namespace station
