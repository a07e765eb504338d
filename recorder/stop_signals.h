// The requests to stop (SIGTERM, SIGINT; Ctrl+C on Windows), brought to
// the event loop as a signal of a QObject.
#pragma once

#include <QObject>

namespace recorder {

class StopSignals : public QObject {
  Q_OBJECT
 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;
 signals:
  void StopAsked();
};

}  // namespace recorder
