// Keeps the service manager's watchdog fed from the event loop: a timer of
// the loop sends "alive" at half the manager's interval, so a loop that is
// stuck sends nothing and the manager restarts the service.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace service {

class Watchdog : public QObject {
  Q_OBJECT

 public:
  // Does nothing when the manager watches no interval.
  explicit Watchdog(QObject* parent = nullptr);

  bool Active() const { return timer_.isActive(); }
  std::chrono::milliseconds Period() const {
    return std::chrono::milliseconds(timer_.interval());
  }

 private:
  QTimer timer_;
};

}  // namespace service
