/*
 * Splits a listen setting into host and port purely as text, resolving and binding nothing, and
 * tells loopback hosts by their spelling.
 */
#include "recorder/http_listen.h"

#include <charconv>

namespace recorder {

std::optional<HttpListen> ParseListen(std::string_view text,
                                      std::string& problem) {
  // The last colon, because an IPv6 host has colons of its own: "[::1]:8086" splits into "[::1]"
  // and "8086".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    problem = "is not ADDRESS:PORT";
    return std::nullopt;
  }
  std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') {
      problem = "is not ADDRESS:PORT";
      return std::nullopt;
    }
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    problem = "an IPv6 address goes in brackets: [::1]:8086";
    return std::nullopt;
  }
  HttpListen listen;
  const auto [end, ec] =
      std::from_chars(port.data(), port.data() + port.size(), listen.port);
  // Comparing `end` refuses trailing text such as "80x"; an empty port fails through `ec`. Port 0
  // is refused too.
  if (ec != std::errc() || end != port.data() + port.size() ||
      listen.port < 1 || listen.port > 65535) {
    problem = "has no port from 1 to 65535";
    return std::nullopt;
  }
  listen.host = std::string(host);
  return listen;
}

bool IsLoopbackAddress(std::string_view host) {
  return host == "::1" || host == "localhost" || host.starts_with("127.");
}

}  // namespace recorder
