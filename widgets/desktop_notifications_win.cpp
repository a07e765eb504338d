#include <QApplication>
#include <QSystemTrayIcon>

#include "widgets/desktop_notifications.h"
#include "widgets/notification_text.h"

namespace {

QSystemTrayIcon::MessageIcon IconOf(NotificationUrgency urgency) {
  switch (urgency) {
    case NotificationUrgency::Low:
      return QSystemTrayIcon::NoIcon;
    case NotificationUrgency::Critical:
      return QSystemTrayIcon::Critical;
    case NotificationUrgency::Normal:
      break;
  }
  return QSystemTrayIcon::Information;
}

}  // namespace

struct DesktopNotifications::Platform {
  // Created with the first notification, shown from then on: the balloon
  // belongs to an icon in the task bar's notification area.
  std::unique_ptr<QSystemTrayIcon> tray;
};

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {}

DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::show(const DesktopNotification& notification) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
  if (!platform_->tray) {
    platform_->tray =
        std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
    platform_->tray->setToolTip(QApplication::applicationName());
    platform_->tray->show();
  }
  // Windows keeps a balloon its own time; "until dismissed" is its longest.
  const int shownMs =
      notification.expireMs == 0 ? 24 * 60 * 60 * 1000 : notification.expireMs;
  // The balloon holds only so much; Qt would cut it mid-word. The window
  // shows the whole text.
  platform_->tray->showMessage(
      FitAtWord(notification.summary, kBalloonTitleLongest),
      FitAtWord(notification.body, kBalloonTextLongest),
      IconOf(notification.urgency), shownMs < 0 ? 10000 : shownMs);
  emit delivered(notification.tag);
  return true;
}

void DesktopNotifications::close(const QString&) {
  // A balloon cannot be taken back; it goes with its time.
}

void DesktopNotifications::closeAll() {
  // The icon's end takes its balloon with it.
  platform_->tray.reset();
}

void DesktopNotifications::Answered(const QString&, uint) {}
