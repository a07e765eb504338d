// A Unix datagram socket the test binds and reads, standing where a service
// manager listens: the NOTIFY_SOCKET of sd_notify, the journal's native
// socket.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

class DatagramSocket {
 public:
  explicit DatagramSocket(const std::filesystem::path& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (fd_ < 0 || name.size() >= sizeof address.sun_path) {
      throw std::runtime_error("no datagram socket at " + name);
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != 0) {
      ::close(fd_);
      throw std::runtime_error("cannot bind " + name + ": " +
                               std::strerror(errno));
    }
    // Room for a burst of messages: the journal test sends many.
    const int size = 4 << 20;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  ~DatagramSocket() {
    ::close(fd_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  DatagramSocket(const DatagramSocket&) = delete;
  DatagramSocket& operator=(const DatagramSocket&) = delete;

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_; }

  // The next datagram, waiting at most `timeout`; none when none came.
  std::optional<std::string> Receive(std::chrono::milliseconds timeout) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) {
      return std::nullopt;
    }
    return ReceiveNow();
  }
  // A datagram that is already there; none when none is.
  std::optional<std::string> ReceiveNow() {
    std::string buffer(1 << 16, '\0');
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};
