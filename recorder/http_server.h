// The recorder's HTTP listener: cpp-httplib on a fixed pool of worker
// threads, plain or TLS, with the headers every answer carries and bounds
// on what a client may send or hold.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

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

class HttpServer {
 public:
  explicit HttpServer(HttpListen listen);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Where the routes go, before Start.
  httplib::Server& Routes() { return *server_; }

  // Binds and serves on a thread of its own; false with `problem` (the
  // certificate or key unreadable, the address taken).
  bool Start(std::string& problem);
  void Stop();

  int Port() const { return port_; }
  bool Tls() const { return tls_; }
  // Passwords and cookies only travel encrypted or inside this machine.
  bool ChangesAllowed() const {
    return tls_ || IsLoopbackAddress(listen_.host);
  }
  const HttpListen& Listen() const { return listen_; }
  std::string Url() const;

 private:
  HttpListen listen_;
  bool tls_ = false;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace recorder
