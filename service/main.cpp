// relay-monitord: one relay monitor station without a window, as a service.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "service/daemon_command_line.h"
#include "service/daemon_signals.h"
#include "service/service_host.h"
#include "service/service_places.h"
#include "service/station_config.h"
#include "service/station_service.h"
#include "service/system_journal.h"
#include "service/watchdog.h"

namespace {

// Lets the command line and then the configuration end the program before a station exists: help,
// version and usage errors return Print's status, a refused configuration 78. Otherwise it
// connects the signals to the station and runs the event loop until the station reports that it
// has finished, with that status as the result.
int Run(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("relay-monitord"));
  QCoreApplication::setApplicationVersion(
      QStringLiteral(RELAY_MONITOR_VERSION));

  const service::DaemonCommandLine line(QCoreApplication::arguments());
  if (line.action() != service::DaemonCommandLine::Action::Run) {
    return line.Print();
  }

  // The file's name without its last suffix picks the folders: "hall.2.ini" gives "hall.2". Two
  // files of the same name in different folders get the same instance.
  const QString instance = QFileInfo(line.config()).completeBaseName();
  service::ServicePlaces places{line.config(),
                                service::ServiceJournalFolder(instance),
                                service::ServiceLogFolder(instance),
                                service::ServiceTraceFolder(instance)};
  service::ConfigReading reading =
      service::ReadStationConfig(places.configFile, places.defaultLogFolder);
  if (!reading.config) {
    service::JournalEvent refused;
    refused.message = reading.problem;
    refused.kind = service::EventKind::kConfiguration;
    refused.priority = service::Priority::kError;
    // No configuration was read, so the instance stands in for the station's name.
    refused.station = instance.toStdString();
    refused.file = QDir::toNativeSeparators(places.configFile).toStdString();
    service::WriteRefusal(refused);
    return service::kConfigExitStatus;
  }

  // From here on the manager's signals wait for the event loop.
  service::DaemonSignals requests;
  const service::Watchdog watchdog;
  // Declared after `requests`, so destroyed before it: on Windows the destructor of `requests`
  // releases a closing console that waits for the station to be gone. `places` and the
  // configuration are moved from here on.
  service::StationService station(std::move(places),
                                  std::move(*reading.config));
  QObject::connect(
      &requests, &service::DaemonSignals::StopAsked, &station,
      [&station](int signalNumber) { station.Stop(signalNumber); });
  QObject::connect(&requests, &service::DaemonSignals::ReloadAsked, &station,
                   &service::StationService::Reload);
  QObject::connect(&station, &service::StationService::finished, &app,
                   [](int status) { QCoreApplication::exit(status); });
  // Start runs from inside the event loop, since QCoreApplication::exit has no effect before exec:
  // a start that finishes at once would otherwise leave the program running.
  QTimer::singleShot(0, &station, &service::StationService::Start);
  return QCoreApplication::exec();
}

}  // namespace

// Windows' service manager starts it with --service, and must hear from it
// first.
int main(int argc, char* argv[]) {
  return service::RunServiceHost(argc, argv, Run);
}
