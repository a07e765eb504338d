/*
 * Turns SIGTERM and SIGINT into StopAsked through a pipe: the handler writes one byte, and a
 * notifier on the read end wakes the event loop, where the signal is emitted as ordinary code.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "recorder/stop_signals.h"

namespace recorder {

namespace {

int wakeFds[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Nothing else is safe in a handler; a full pipe already says it.
  [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  if (wakeFds[0] < 0 && ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // The pipe is non-blocking, so this drains it and ends; several signals waiting together
    // become one StopAsked.
    while (::read(wakeFds[0], bytes, sizeof bytes) > 0) {
    }
    emit StopAsked();
  });
  struct sigaction action {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

StopSignals::~StopSignals() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

}  // namespace recorder
