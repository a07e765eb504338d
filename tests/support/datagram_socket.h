// A Unix datagram socket the test binds and reads, standing where a service
// manager listens: the NOTIFY_SOCKET of sd_notify, the journal's native
// socket.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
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
    // The kernel stamps each datagram as it arrives: when it was sent, not
    // when the test came to read it.
    const int on = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on);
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
    const auto d = ReceiveStampedNow();
    if (!d) return std::nullopt;
    return d->bytes;
  }

  struct Stamped {
    std::string bytes;
    std::chrono::system_clock::time_point arrived;  // the kernel's stamp
  };
  std::optional<Stamped> ReceiveStamped(std::chrono::milliseconds timeout) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) {
      return std::nullopt;
    }
    return ReceiveStampedNow();
  }
  std::optional<Stamped> ReceiveStampedNow() {
    Stamped d;
    d.bytes.resize(1 << 16);
    iovec part{d.bytes.data(), d.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timeval))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    d.bytes.resize(static_cast<std::size_t>(n));
    d.arrived = std::chrono::system_clock::now();
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr;
         c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMP) {
        timeval stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        d.arrived = std::chrono::system_clock::time_point(
            std::chrono::seconds(stamp.tv_sec) +
            std::chrono::microseconds(stamp.tv_usec));
      }
    }
    return d;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};
