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

// Queues the request on the object's event loop; false without one.
bool Ask(bool stop) {
  const std::lock_guard lock(mutex);
  if (current == nullptr) return false;
  DaemonSignals* target = current;
  QMetaObject::invokeMethod(
      target,
      [target, stop] {
        if (stop) {
          // Every stop of Windows counts as the terminate request.
          emit target->StopAsked(SIGTERM);
        } else {
          emit target->ReloadAsked();
        }
      },
      Qt::QueuedConnection);
  return true;
}

BOOL WINAPI ConsoleControl(DWORD type) {
  // A user logging off ends no service.
  if (type == CTRL_LOGOFF_EVENT && windows::RunningAsService()) return FALSE;
  if (!Ask(true)) return FALSE;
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
  windows::SetRequests([] { Ask(true); }, [] { Ask(false); });
}

DaemonSignals::~DaemonSignals() {
  windows::SetRequests({}, {});
  SetConsoleCtrlHandler(ConsoleControl, FALSE);
  const std::lock_guard lock(mutex);
  current = nullptr;
  SetEvent(gone);
}

}  // namespace service
