#include <signal.h>

#include "service/daemon_signals.h"
#include "station/closing_signals.h"

namespace service {

// The window's closing signals, read as a service manager means them.
struct DaemonSignals::Platform {
  ClosingSignals closing;
};

DaemonSignals::DaemonSignals(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {
  connect(&platform_->closing, &ClosingSignals::Received, this,
          [this](int signalNumber) {
            if (signalNumber == SIGHUP) {
              emit ReloadAsked();
            } else {
              emit StopAsked(signalNumber);
            }
          });
}

DaemonSignals::~DaemonSignals() = default;

}  // namespace service
