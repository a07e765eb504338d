// A stand-in for the station service, for trying the service's host parts
// where the operating system runs them (Windows' service manager under
// wine): the host, the stop and reload requests, the manager's states and
// the events, without a station or a serial line.
//   relay-service-probe [--service] FILE
// Appends "ready" to FILE once it runs, "reload" for each request to
// re-read, and "stopped" when asked to stop (the service manager's stop or
// the system's shutdown, Ctrl+C, the console closing; SIGTERM on Linux),
// then ends with exit status 0.
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "service/daemon_signals.h"
#include "service/service_host.h"
#include "service/service_notify.h"
#include "service/system_journal.h"

namespace {

int Run(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 2) {
    std::fputs("usage: relay-service-probe [--service] FILE\n", stderr);
    return 2;
  }
  const QString notes = arguments[1];
  const auto note = [&notes](const char* what) {
    QFile file(notes);
    if (file.open(QIODevice::Append)) {
      file.write(what);
      file.write("\n");
    }
    service::JournalEvent event;
    event.message = std::string("relay-service-probe ") + what;
    event.station = "probe";
    service::WriteJournalEvent(event);
  };
  service::DaemonSignals requests;
  QObject::connect(&requests, &service::DaemonSignals::StopAsked, &app, [&] {
    service::NotifyStopping();
    note("stopped");
    app.quit();
  });
  QObject::connect(&requests, &service::DaemonSignals::ReloadAsked, &app,
                   [&] { note("reload"); });
  QTimer::singleShot(0, &app, [&] {
    note("ready");
    service::NotifyReady();
  });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  return service::RunServiceHost(argc, argv, Run);
}
