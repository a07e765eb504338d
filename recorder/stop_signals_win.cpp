/*
 * Queues StopAsked to the object's own thread on a console event, since Windows calls the handler
 * on another thread.
 */
#include <windows.h>

#include <QMetaObject>

#include "recorder/stop_signals.h"

namespace recorder {

namespace {

StopSignals* current = nullptr;

BOOL WINAPI OnConsole(DWORD) {
  if (current)
    QMetaObject::invokeMethod(current, &StopSignals::StopAsked,
                              Qt::QueuedConnection);
  // TRUE marks the event as handled, so Ctrl+C does not end the process.
  return TRUE;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  current = this;
  SetConsoleCtrlHandler(&OnConsole, TRUE);
}

StopSignals::~StopSignals() {
  SetConsoleCtrlHandler(&OnConsole, FALSE);
  current = nullptr;
}

}  // namespace recorder
