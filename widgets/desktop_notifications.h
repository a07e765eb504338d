// Tells the operator of an event outside the window, which may be behind
// others or on a locked screen: on Linux through the desktop's notification
// service (org.freedesktop.Notifications over the session bus), on Windows
// as the message of the program's tray icon. Where neither is there, a
// notification is dropped and nothing else happens.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

enum class NotificationUrgency { Low, Normal, Critical };

struct DesktopNotification {
  QString summary;  // one short line, the event
  QString body;     // plain text, the details
  NotificationUrgency urgency = NotificationUrgency::Normal;
  // Milliseconds on screen; -1: the service's default, 0: until dismissed.
  int expireMs = -1;
  // A notification with the tag of an earlier one replaces it where the
  // service can (a line back replaces its line lost); empty: never.
  QString tag;
};

class DesktopNotifications : public QObject {
  Q_OBJECT

 public:
  explicit DesktopNotifications(QObject* parent = nullptr);
  ~DesktopNotifications() override;

  // Hands the notification to the service without waiting for it. False
  // when there is none to hand it to (no session bus, no tray).
  bool show(const DesktopNotification& notification);
  // Takes the notification of `tag` off the screen, where the service can;
  // one still on its way is closed when the service has it.
  void close(const QString& tag);
  // Closes every tagged notification still shown and waits (briefly) until
  // the service has been told: for the program's end.
  void closeAll();

 signals:
  // The service took a notification (its answer, on Linux) or refused it;
  // for tests and diagnostics, nothing depends on it.
  void delivered(const QString& tag);
  void refused(const QString& reason);

 private:
  void Answered(const QString& tag, uint id);
  struct Platform;
  std::unique_ptr<Platform> platform_;
};
