// The Windows service manager's side of a service process: the state the
// manager is told, and its requests as calls of the event loop. Shared by
// the service host, the manager's notifications and the daemon's stop
// requests; Windows only.
#pragma once

#include <windows.h>

#include <functional>

namespace service::windows {

// Whether the process was started by the service manager (--service).
bool RunningAsService();

// Tells the manager the service's state (SERVICE_RUNNING,
// SERVICE_STOP_PENDING...); nothing when not running as a service.
void ReportState(DWORD state);

// What the manager's stop (and the system's shutdown) and its "parameters
// changed" requests call, on the manager's thread; empty functions to
// forget them.
void SetRequests(std::function<void()> stop, std::function<void()> reload);

}  // namespace service::windows
