#include "comm32/port_name.h"

#include <charconv>
#include <cstdint>

namespace comm32 {

std::string PosixPortName(std::string_view commPort) {
  constexpr std::string_view kPrefix = "COM";
  if (!commPort.starts_with(kPrefix)) return std::string(commPort);
  const std::string_view rest = commPort.substr(kPrefix.size());
  if (rest.starts_with('/')) return std::string(rest);

  std::uint32_t n = 0;
  const bool allDigits =
      !rest.empty() && rest.find_first_not_of("0123456789") == rest.npos;
  if (allDigits) {
    const auto [end, ec] =
        std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (ec == std::errc() && end == rest.data() + rest.size() && n >= 1) {
      return "/dev/ttyS" + std::to_string(n - 1);
    }
  }
  return "/dev/" + std::string(rest);
}

}  // namespace comm32
