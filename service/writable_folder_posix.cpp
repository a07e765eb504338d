/*
 * Asks for write and search permission together, since making a file in a folder needs both.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "service/writable_folder.h"

namespace service {

std::optional<std::string> FolderNotWritable(
    const std::filesystem::path& folder) {
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return std::nullopt;
  return std::string(std::strerror(errno));
}

}  // namespace service
