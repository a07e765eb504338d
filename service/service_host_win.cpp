/*
 * Runs the program's body under Windows' service manager, or directly when --service is absent. As
 * a service it uses two threads: the body stays on the caller's, while a second one runs the
 * manager's dispatcher. Two events tie them together: `registered` lets the body begin, `finished`
 * lets ServiceMain report the stop. Stop and reload requests reach the program through the
 * functions given to SetRequests, and the state shared by the threads is guarded by the mutex.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "service/service_host.h"
#include "service/windows_service.h"

namespace service {

namespace windows {

namespace {

// The manager's thread and the program's share these.
std::mutex mutex;
// True once the control handler is registered, unlike the local of the same name in
// RunServiceHost, which only says that the option was given.
bool asService = false;
SERVICE_STATUS_HANDLE statusHandle = nullptr;
DWORD checkPoint = 0;
int exitStatus = 0;
// Remembers a stop that came before SetRequests supplied a function for it.
bool stopAsked = false;
std::function<void()> stopRequest;
std::function<void()> reloadRequest;
HANDLE registered = nullptr;  // the handler is registered, or cannot be
HANDLE finished = nullptr;    // the program's body has returned

// With `mutex` held.
void ReportStateLocked(DWORD state) {
  // Without a handle, as in a console run, reports go nowhere.
  if (statusHandle == nullptr) return;
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  // In other states dwControlsAccepted stays 0, so the manager is offered stop, shutdown and
  // parameter changes only while the service runs.
  if (state == SERVICE_RUNNING) {
    status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN |
                                SERVICE_ACCEPT_PARAMCHANGE;
  }
  const bool pending =
      state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  // The manager reads a rising check point as progress, so each pending report raises it; the hint
  // gives it 30 seconds to wait for the next.
  status.dwCheckPoint = pending ? ++checkPoint : 0;
  status.dwWaitHint = pending ? 30000 : 0;
  if (state == SERVICE_STOPPED && exitStatus != 0) {
    // The manager shows the program's own exit status (78: the
    // configuration) as the service's error.
    status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
    status.dwServiceSpecificExitCode = static_cast<DWORD>(exitStatus);
  }
  SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI Control(DWORD control, DWORD, void*, void*) {
  // Copied under the lock but called after its release: a request that asked RunningAsService or
  // ReportState would otherwise lock the same mutex twice and hang.
  std::function<void()> request;
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN: {
      const std::lock_guard lock(mutex);
      ReportStateLocked(SERVICE_STOP_PENDING);
      stopAsked = true;
      request = stopRequest;
      break;
    }
    case SERVICE_CONTROL_PARAMCHANGE: {
      const std::lock_guard lock(mutex);
      request = reloadRequest;
      break;
    }
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
  if (request) request();
  return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  // One service in the process: the manager takes any name here.
  SERVICE_STATUS_HANDLE handle =
      RegisterServiceCtrlHandlerExW(L"", Control, nullptr);
  {
    const std::lock_guard lock(mutex);
    statusHandle = handle;
    asService = handle != nullptr;
    ReportStateLocked(SERVICE_START_PENDING);
  }
  // Set even when registering failed, so that RunServiceHost wakes up and finds `asService` false.
  SetEvent(registered);
  if (handle == nullptr) return;
  // Waits for the body, whose exit status the final report needs.
  WaitForSingleObject(finished, INFINITE);
  const std::lock_guard lock(mutex);
  ReportStateLocked(SERVICE_STOPPED);
}

}  // namespace

bool RunningAsService() {
  const std::lock_guard lock(mutex);
  return asService;
}

void ReportState(DWORD state) {
  const std::lock_guard lock(mutex);
  ReportStateLocked(state);
}

void SetRequests(std::function<void()> stop, std::function<void()> reload) {
  bool stopNow = false;
  {
    const std::lock_guard lock(mutex);
    stopRequest = std::move(stop);
    reloadRequest = std::move(reload);
    // Testing the function as well lets an empty one be set to clear the requests, even after a
    // stop.
    stopNow = stopAsked && stopRequest;
  }
  // A stop the manager asked for before anyone listened.
  if (stopNow) stopRequest();
}

}  // namespace windows

int RunServiceHost(int argc, char** argv, int (*run)(int argc, char** argv)) {
  std::vector<char*> arguments;
  bool asService = false;
  for (int i = 0; i < argc; ++i) {
    // The option is dropped wherever it stands after the program's name: four arguments with
    // --service among them reach the body as three.
    if (i > 0 && std::strcmp(argv[i], "--service") == 0) {
      asService = true;
    } else {
      arguments.push_back(argv[i]);
    }
  }
  if (!asService) return run(argc, argv);
  const int count = static_cast<int>(arguments.size());
  // Added after the count was taken, so the list ends in a null pointer as argv does, without it
  // being counted.
  arguments.push_back(nullptr);

  windows::registered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  windows::finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD dispatchError = 0;
  // The manager's dispatcher keeps its own thread; the program's event loop
  // stays on the main thread.
  std::thread dispatcher([&dispatchError] {
    SERVICE_TABLE_ENTRYW table[] = {
        {const_cast<LPWSTR>(L""), windows::ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) {
      dispatchError = GetLastError();
      // If the dispatcher can't start, ServiceMain is not called, and the main thread would wait
      // forever for this event.
      SetEvent(windows::registered);
    }
  });
  WaitForSingleObject(windows::registered, INFINITE);
  if (!windows::RunningAsService()) {
    // Joined first, so that `dispatchError` is completely written before it is read.
    dispatcher.join();
    std::fprintf(stderr,
                 "relay-monitord: --service: not started by the service "
                 "manager (error %lu); without --service it runs in this "
                 "console\n",
                 static_cast<unsigned long>(dispatchError));
    return 2;
  }
  const int status = run(count, arguments.data());
  {
    // Stored before `finished` is set, because ServiceMain reports the status as soon as it wakes.
    const std::lock_guard lock(windows::mutex);
    windows::exitStatus = status;
  }
  SetEvent(windows::finished);
  // Keeps the process alive until the stopped state has been reported and the dispatcher has
  // returned.
  dispatcher.join();
  return status;
}

}  // namespace service
