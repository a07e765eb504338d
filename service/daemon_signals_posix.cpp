#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "service/daemon_signals.h"

namespace service {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The end the handler writes to; -1 when no handler is installed.
volatile sig_atomic_t wakeFd = -1;

extern "C" void WakeTheServiceLoop(int signalNumber) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signalNumber);
  // Non-blocking: a full pair already holds a wake-up.
  [[maybe_unused]] const ssize_t ignored = ::write(wakeFd, &number, 1);
  errno = saved;
}

}  // namespace

struct DaemonSignals::Platform {
  int pair[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier;
};

DaemonSignals::DaemonSignals(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {
  int* pair = platform_->pair;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0,
                   pair) != 0) {
    return;  // the signals keep their default action
  }
  platform_->notifier =
      std::make_unique<QSocketNotifier>(pair[1], QSocketNotifier::Read);
  connect(platform_->notifier.get(), &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    while (::read(platform_->pair[1], &number, 1) == 1) {
      if (number == SIGHUP) {
        emit ReloadAsked();
      } else {
        emit StopAsked(number);
      }
    }
  });
  wakeFd = pair[0];
  struct sigaction action {};
  action.sa_handler = WakeTheServiceLoop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

DaemonSignals::~DaemonSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
  wakeFd = -1;
  platform_->notifier.reset();
  for (int fd : platform_->pair) {
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace service
