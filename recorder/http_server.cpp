/*
 * Wraps a cpp-httplib server whose limits and default headers are all set in the constructor.
 * Start binds on the caller's thread, so a failure is reported directly, and only then serves on a
 * second thread. Stop, which the destructor also calls, ends the listening and waits for that
 * thread.
 */
#include "recorder/http_server.h"

#include <httplib.h>

namespace recorder {
namespace {

// Every answer: scripts and styles only from the recorder's own files, no
// inline script, no framing, no guessing of types.
const httplib::Headers& SecurityHeaders() {
  static const httplib::Headers headers = {
      {"Content-Security-Policy",
       "default-src 'none'; script-src 'self'; style-src 'self'; "
       "img-src 'self' data:; connect-src 'self'; base-uri 'none'; "
       "form-action 'self'; frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
  };
  return headers;
}

}  // namespace

HttpServer::HttpServer(HttpListen listen) : listen_(std::move(listen)) {
  // Either file alone selects TLS, so half a pair fails in Start instead of being served as plain
  // HTTP.
  tls_ = !listen_.tlsCertificate.empty() || !listen_.tlsKey.empty();
  if (tls_)
    server_ = std::make_unique<httplib::SSLServer>(
        listen_.tlsCertificate.c_str(), listen_.tlsKey.c_str());
  else
    server_ = std::make_unique<httplib::Server>();
  // An open stream keeps its thread, so the two are added: 8 workers and 64 streams make 72
  // threads, leaving 8 for requests while 64 streams are open.
  const std::size_t threads = listen_.workers + listen_.streams;
  server_->new_task_queue = [threads] {
    return new httplib::ThreadPool(threads);
  };
  const time_t timeout = listen_.timeoutSeconds;
  server_->set_read_timeout(timeout, 0);
  server_->set_write_timeout(timeout, 0);
  // An idle kept-alive connection occupies a pool thread, hence the short wait.
  server_->set_keep_alive_timeout(2);
  server_->set_keep_alive_max_count(100);
  server_->set_payload_max_length(listen_.largestBody);
  server_->set_default_headers(SecurityHeaders());
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string& problem) {
  if (!server_->is_valid()) {
    problem = "the TLS certificate " + listen_.tlsCertificate + " or key " +
              listen_.tlsKey + " cannot be used";
    return false;
  }
  if (listen_.port == 0) {
    port_ = server_->bind_to_any_port(listen_.host);
    if (port_ <= 0) {
      problem = "cannot listen on " + listen_.host;
      return false;
    }
  } else {
    if (!server_->bind_to_port(listen_.host, listen_.port)) {
      problem = "cannot listen on " + listen_.host + " port " +
                std::to_string(listen_.port);
      return false;
    }
    port_ = listen_.port;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

void HttpServer::Stop() {
  // Covers a Start that failed or never ran, and a second Stop.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string HttpServer::Url() const {
  std::string host = listen_.host;
  if (host == "0.0.0.0") host = "127.0.0.1";
  if (host == "::") host = "::1";
  if (host.find(':') != std::string::npos) host = '[' + host + ']';
  return std::string(tls_ ? "https://" : "http://") + host + ':' +
         std::to_string(port_) + '/';
}

}  // namespace recorder
