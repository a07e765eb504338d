#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "comm32/port_device_check.h"
#include "i18n/texts.h"

namespace comm32 {

std::optional<PortRefusal> CheckPortDevice(const std::string& systemName) {
  struct stat st {};
  if (::stat(systemName.c_str(), &st) != 0) {
    const int error = errno;
    const bool missing = error == ENOENT || error == ENODEV || error == ENXIO;
    const std::string reason = std::strerror(error);
    return PortRefusal{
        "Open failed: " + reason, std::string(i18n::PortOpenErrorText),
        missing ? ErrorKind::kPortMissing : ErrorKind::kOpenFailed, reason,
        missing           ? OpenCause::kMissing
        : error == EACCES ? OpenCause::kAccessDenied
                          : OpenCause::kUnknown};
  }
  if (!S_ISCHR(st.st_mode)) {
    const bool opens =
        !S_ISDIR(st.st_mode) && ::access(systemName.c_str(), R_OK | W_OK) == 0;
    return PortRefusal{
        "Not a character device",
        std::string(opens ? i18n::NotACharDeviceText : i18n::PortOpenErrorText),
        opens ? ErrorKind::kNotASerialLine : ErrorKind::kOpenFailed,
        "not a character device", OpenCause::kUnknown};
  }
  return std::nullopt;
}

OpenCause PermissionRefusalCause(const std::string& systemName) {
  // With the rights the open had: the effective user's.
  return ::faccessat(AT_FDCWD, systemName.c_str(), R_OK | W_OK, AT_EACCESS) == 0
             ? OpenCause::kInUse
             : OpenCause::kAccessDenied;
}

}  // namespace comm32
