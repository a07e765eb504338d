#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "comm32/port_device_check.h"
#include "i18n/texts.h"

namespace comm32 {

std::optional<PortRefusal> CheckPortDevice(const std::string& systemName) {
  struct stat st {};
  if (::stat(systemName.c_str(), &st) != 0) {
    const bool missing = errno == ENOENT || errno == ENODEV || errno == ENXIO;
    return PortRefusal{
        std::string("Open failed: ") + std::strerror(errno),
        std::string(i18n::PortOpenErrorText),
        missing ? ErrorKind::kPortMissing : ErrorKind::kOpenFailed};
  }
  if (!S_ISCHR(st.st_mode)) {
    const bool opens =
        !S_ISDIR(st.st_mode) && ::access(systemName.c_str(), R_OK | W_OK) == 0;
    return PortRefusal{
        "Not a character device",
        std::string(opens ? i18n::NotACharDeviceText : i18n::PortOpenErrorText),
        opens ? ErrorKind::kNotASerialLine : ErrorKind::kOpenFailed};
  }
  return std::nullopt;
}

}  // namespace comm32
