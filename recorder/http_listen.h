// Where the recorder's HTTP side listens, and how: `[recorder] listen`
// and what goes with it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace recorder {

struct HttpListen {
  std::string host;            // an address: 127.0.0.1, ::1, 0.0.0.0
  int port = 0;                // 0: any free port (tests)
  std::string tlsCertificate;  // both set: TLS
  std::string tlsKey;
  std::size_t workers = 8;   // for requests
  std::size_t streams = 64;  // live streams open at once, each holds a thread
  int timeoutSeconds = 5;    // to read a request, to write an answer
  std::size_t largestBody = 16 * 1024;
};

// "127.0.0.1:8086", "[::1]:8086", "0.0.0.0:80"; nullopt with `problem`.
std::optional<HttpListen> ParseListen(std::string_view text,
                                      std::string& problem);

// 127.0.0.0/8 and ::1: only this machine reaches it.
bool IsLoopbackAddress(std::string_view host);

}  // namespace recorder
