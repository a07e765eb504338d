// The journal's native socket, owned by the test: in a mount namespace of
// the test's own thread, an empty file system lies over /run/systemd, and
// /run/systemd/journal/socket is a datagram socket the test reads. What
// sd_journal_send() sends, the test parses in the journal's native protocol.
// Programs the thread starts inherit the namespace, so they log into it.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/datagram_socket.h"

// One entry: its fields by name.
using JournalEntry = std::map<std::string, std::string>;

// Parses one datagram: "NAME=value\n", or "NAME\n", the value's length as
// 64 bits little-endian, the value, "\n" (a value holding a line break).
inline std::optional<JournalEntry> ParseJournalDatagram(const std::string& d) {
  JournalEntry entry;
  std::size_t at = 0;
  while (at < d.size()) {
    const std::size_t end = d.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = d.substr(at, end - at);
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) {
      entry[line.substr(0, equals)] = line.substr(equals + 1);
      at = end + 1;
      continue;
    }
    if (end + 1 + 8 > d.size()) return std::nullopt;
    std::uint64_t size = 0;
    for (int i = 7; i >= 0; --i) {
      size = size << 8 | static_cast<unsigned char>(d[end + 1 + i]);
    }
    const std::size_t value = end + 1 + 8;
    if (value + size + 1 > d.size() || d[value + size] != '\n') {
      return std::nullopt;
    }
    entry[line] = d.substr(value, size);
    at = value + size + 1;
  }
  return entry;
}

class JournalSocket {
 public:
  // Why the namespace could not be made; empty when it was.
  static std::string Unavailable() {
    static const std::string why = [] {
      if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace of its own (") +
               std::strerror(errno) + ")";
      }
      // Where no systemd ever ran, /run/systemd is missing: /run is
      // covered instead.
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          (::mount("tmpfs", "/run/systemd", "tmpfs", 0, "mode=0755") != 0 &&
           ::mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0)) {
        return std::string("no file system of its own over /run/systemd (") +
               std::strerror(errno) + ")";
      }
      return std::string();
    }();
    return why;
  }

  // Binds the socket; call after Unavailable() said "".
  void Listen() {
    std::filesystem::create_directories("/run/systemd/journal");
    socket_ = std::make_unique<DatagramSocket>("/run/systemd/journal/socket");
  }
  // The journal goes away: senders find no socket.
  void Close() { socket_.reset(); }

  // The next entry, waiting at most `timeout`.
  std::optional<JournalEntry> Next(
      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto d = socket_->Receive(timeout);
    if (!d) return std::nullopt;
    return ParseJournalDatagram(*d);
  }
  std::optional<JournalEntry> NextNow() {
    const auto d = socket_->ReceiveNow();
    if (!d) return std::nullopt;
    return ParseJournalDatagram(*d);
  }
  int fd() const { return socket_->fd(); }

 private:
  std::unique_ptr<DatagramSocket> socket_;
};
