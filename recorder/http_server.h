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

#include "recorder/http_listen.h"

namespace httplib {
class Server;
}

namespace recorder {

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
