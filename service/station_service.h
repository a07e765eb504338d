// relay-monitord's one station: recovers the lines of earlier runs, starts
// the run at once (waiting for a port that is not there yet), files every
// event in the system journal, keeps the service manager told, and answers
// its requests: stop (save and end) and re-read the configuration.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "service/station_config.h"

namespace station {
class Station;
}

namespace service {

class BrokerLink;
class EventJournal;

struct ServicePlaces {
  QString configFile;
  std::filesystem::path journalFolder;     // the journal of unsaved lines
  std::filesystem::path defaultLogFolder;  // where the file names none
  std::filesystem::path traceFolder;       // the serial trace's; empty: the
                                           // log folder
};

class StationService : public QObject {
  Q_OBJECT

 public:
  StationService(ServicePlaces places, StationConfig config,
                 QObject* parent = nullptr);
  ~StationService() override;

  // Recovery, then the run; READY=1 once both are done. A station that
  // cannot start ends the service (finished(1)).
  void Start();
  // SIGTERM, SIGINT: saves what no save wrote and ends.
  void Stop(int signalNumber);
  // SIGHUP: saves and reads the configuration again; one that does not
  // read leaves the running one.
  void Reload();

 signals:
  // The exit status: 0 when every line was saved, 1 otherwise.
  void finished(int status);

 private:
  void TellStatus();
  void Fail(const std::string& message, int status = 1);

  ServicePlaces places_;
  StationConfig config_;
  std::unique_ptr<station::Station> station_;
  std::unique_ptr<EventJournal> events_;
  std::unique_ptr<BrokerLink> broker_;  // goes before the station
  QTimer statusTimer_;
  std::string status_;
  bool lastSaveFailed_ = false;
};

}  // namespace service
