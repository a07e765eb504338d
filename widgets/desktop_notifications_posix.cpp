#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QHash>
#include <QVariantMap>

#include "widgets/desktop_notifications.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The notification protocol's urgency levels: 0 low, 1 normal, 2 critical.
uchar UrgencyLevel(NotificationUrgency urgency) {
  switch (urgency) {
    case NotificationUrgency::Low:
      return 0;
    case NotificationUrgency::Critical:
      return 2;
    case NotificationUrgency::Normal:
      break;
  }
  return 1;
}

}  // namespace

struct DesktopNotifications::Platform {
  // The service's ids of the latest notification of each tag.
  QHash<QString, uint> idOfTag;
};

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {}

DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::show(const DesktopNotification& notification) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;

  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"),
               QVariant::fromValue(UrgencyLevel(notification.urgency)));
  // The service shows the program's name and icon from its desktop entry.
  hints.insert(QStringLiteral("desktop-entry"),
               QStringLiteral("relay-monitor"));
  const uint replaces = notification.tag.isEmpty()
                            ? 0
                            : platform_->idOfTag.value(notification.tag, 0);

  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, kPath, kInterface, QStringLiteral("Notify"));
  call << QCoreApplication::applicationName() << replaces
       << QStringLiteral("relay-monitor") << notification.summary
       << notification.body << QStringList() << hints << notification.expireMs;
  // Never auto-start a service: where none runs, the call fails at once.
  call.setAutoStartService(false);

  // Asynchronous: a slow or absent service never holds up the window.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  const QString tag = notification.tag;
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, tag](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (reply.isError()) {
              emit refused(reply.error().message());
              return;
            }
            if (!tag.isEmpty()) platform_->idOfTag.insert(tag, reply.value());
            emit delivered(tag);
          });
  return true;
}
