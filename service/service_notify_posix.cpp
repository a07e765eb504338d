#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "service/service_notify.h"

namespace service {

namespace {

// The manager's socket is written without waiting: a manager that is slow
// or gone leaves its socket full, and a blocking send there would stop the
// loop (no reports read, no SIGTERM heard). What a full socket refuses is
// owed: READY, STOPPING and WATCHDOG go ahead of the next message, in one
// datagram with it; a state line is simply dropped.
struct Owed {
  bool ready = false;
  bool stopping = false;
  bool watchdog = false;
};

std::mutex mutex;
Owed owed;
int socketFd = -1;

enum class Sent { kYes, kFull, kNoManager };

Sent SendNow(const std::string& message) {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (path == nullptr || path[0] == '\0') return Sent::kNoManager;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::strlen(path);
  if ((path[0] != '/' && path[0] != '@') || length >= sizeof address.sun_path)
    return Sent::kNoManager;
  std::memcpy(address.sun_path, path, length);
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';  // abstract
  const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + length);
  if (socketFd < 0) socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return Sent::kNoManager;
  if (::sendto(socketFd, message.data(), message.size(),
               MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), size) >= 0)
    return Sent::kYes;
  // A manager that is not there, or gone, is no fault of the station's.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS
             ? Sent::kFull
             : Sent::kNoManager;
}

// Sends what is owed with `message` (empty: only what is owed).
void Notify(const std::string& message, bool ready = false,
            bool stopping = false, bool watchdog = false) {
  std::lock_guard lock(mutex);
  Owed now = owed;
  now.ready |= ready;
  now.stopping |= stopping;
  now.watchdog |= watchdog;
  std::string datagram;
  const auto add = [&](const char* line) {
    if (!datagram.empty()) datagram += '\n';
    datagram += line;
  };
  if (now.ready) add("READY=1");
  if (now.stopping) add("STOPPING=1");
  if (now.watchdog) add("WATCHDOG=1");
  if (!message.empty()) add(message.c_str());
  if (datagram.empty()) return;
  owed = SendNow(datagram) == Sent::kFull ? now : Owed{};
}

}  // namespace

void NotifyReady() { Notify({}, true); }

void NotifyWatchdog() { Notify({}, false, false, true); }

void NotifyStatus(std::string_view text) {
  // One line: a line break would end the field.
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  Notify("STATUS=" + line);
}

void NotifyStopping() { Notify({}, false, true); }

void NotifyOwed() { Notify({}); }

std::optional<std::chrono::microseconds> WatchdogInterval() {
  uint64_t usec = 0;
  if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0) return std::nullopt;
  return std::chrono::microseconds(usec);
}

}  // namespace service
