#include <windows.h>

#include <QMetaObject>
#include <atomic>
#include <csignal>

#include "station/closing_signals.h"

namespace {

// The object that hears the console's events; the handler runs on a thread
// of its own and only queues the event for the loop.
std::atomic<ClosingSignals*> listener{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int number = 0;
  switch (event) {
    case CTRL_C_EVENT:
      number = SIGINT;
      break;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      number = SIGTERM;
      break;
    default:
      return FALSE;
  }
  if (ClosingSignals* target = listener.load()) {
    QMetaObject::invokeMethod(
        target, [target, number] { emit target->Received(number); },
        Qt::QueuedConnection);
  }
  if (event == CTRL_CLOSE_EVENT) {
    // The system ends the process when this returns: give the loop the
    // few seconds Windows allows to save.
    Sleep(4000);
  }
  return TRUE;
}

}  // namespace

struct ClosingSignals::Platform {};

ClosingSignals::ClosingSignals(QObject* parent) : QObject(parent) {
  listener = this;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

ClosingSignals::~ClosingSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  listener = nullptr;
}
