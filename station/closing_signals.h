// SIGTERM, SIGHUP and SIGINT (on Windows the console's Ctrl+C, Ctrl+Break
// and close) as an event of the event loop. The handler itself only wakes
// the loop: it writes the signal's number into a socket pair that a
// QSocketNotifier watches; everything else happens in Received().
#pragma once

#include <QObject>
#include <memory>

class ClosingSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one object per process.
  explicit ClosingSignals(QObject* parent = nullptr);
  ~ClosingSignals() override;  // puts the default handlers back

 signals:
  void Received(int signalNumber);

 private:
  struct Platform;
  std::unique_ptr<Platform> platform_;
};
