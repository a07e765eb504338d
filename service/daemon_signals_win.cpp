#include <windows.h>

#include <QMetaObject>
#include <csignal>
#include <mutex>

#include "service/daemon_signals.h"
#include "service/windows_service.h"

namespace service {

namespace {

// The one object the console's and the manager's requests go to.
std::mutex mutex;
DaemonSignals* current = nullptr;
// Set once the object is gone: the station has saved and stopped.
HANDLE gone = nullptr;

// What a stop request stands for, as the station's stop reads it: the
// service manager's stop and the console closing as SIGTERM, Ctrl+C as
// SIGINT (Windows' C runtime has both numbers).
constexpr int kReload = 0;

// Queues the request on the object's event loop; false without one.
bool Ask(int signalNumber) {
  const std::lock_guard lock(mutex);
  if (current == nullptr) return false;
  DaemonSignals* target = current;
  QMetaObject::invokeMethod(
      target,
      [target, signalNumber] {
        if (signalNumber == kReload) {
          emit target->ReloadAsked();
        } else {
          emit target->StopAsked(signalNumber);
        }
      },
      Qt::QueuedConnection);
  return true;
}

BOOL WINAPI ConsoleControl(DWORD type) {
  // A user logging off ends no service.
  if (type == CTRL_LOGOFF_EVENT && windows::RunningAsService()) return FALSE;
  const bool interrupt = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
  if (!Ask(interrupt ? SIGINT : SIGTERM)) return FALSE;
  if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT ||
      type == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process once this returns: first the save.
    WaitForSingleObject(gone, 20000);
  }
  return TRUE;
}

}  // namespace

struct DaemonSignals::Platform {};

DaemonSignals::DaemonSignals(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {
  {
    const std::lock_guard lock(mutex);
    current = this;
    if (gone == nullptr) gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(gone);
  }
  SetConsoleCtrlHandler(ConsoleControl, TRUE);
  windows::SetRequests([] { Ask(SIGTERM); }, [] { Ask(kReload); });
}

DaemonSignals::~DaemonSignals() {
  windows::SetRequests({}, {});
  SetConsoleCtrlHandler(ConsoleControl, FALSE);
  const std::lock_guard lock(mutex);
  current = nullptr;
  SetEvent(gone);
}

}  // namespace service
