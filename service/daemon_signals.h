// The service manager's requests as events of the event loop: stop (SIGTERM,
// SIGINT) and re-read the configuration (SIGHUP). The handlers only wake the
// loop; the station saves and stops, or re-reads, from there.
#pragma once

#include <QObject>
#include <memory>

namespace service {

class DaemonSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one object per process.
  explicit DaemonSignals(QObject* parent = nullptr);
  ~DaemonSignals() override;  // puts the default handlers back

 signals:
  void StopAsked(int signalNumber);
  void ReloadAsked();

 private:
  struct Platform;
  std::unique_ptr<Platform> platform_;
};

}  // namespace service
