#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEventLoop>
#include <QHash>
#include <QTimer>
#include <QVariantMap>
#include <optional>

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

// The protocol's body may hold markup, which most services draw: a plain
// text goes as the markup of itself.
QString BodyMarkup(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&') {
      out += QStringLiteral("&amp;");
    } else if (c == u'<') {
      out += QStringLiteral("&lt;");
    } else if (c == u'>') {
      out += QStringLiteral("&gt;");
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

struct DesktopNotifications::Platform {
  // What is known of each tag's notification. One call per tag is on its
  // way at a time; what comes meanwhile waits, so a tag never has two.
  struct Tagged {
    uint id = 0;  // the service's, once it answered
    bool pending = false;
    std::optional<DesktopNotification> next;
    bool closeWanted = false;
    QDBusPendingCall call = QDBusPendingCall::fromCompletedCall({});
  };
  QHash<QString, Tagged> tags;
};

DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent), platform_(std::make_unique<Platform>()) {}

DesktopNotifications::~DesktopNotifications() = default;

namespace {

QDBusMessage CloseCall(uint id) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, kPath, kInterface, QStringLiteral("CloseNotification"));
  call << id;
  call.setAutoStartService(false);
  return call;
}

}  // namespace

bool DesktopNotifications::show(const DesktopNotification& notification) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  const QString tag = notification.tag;
  if (!tag.isEmpty()) {
    Platform::Tagged& t = platform_->tags[tag];
    t.closeWanted = false;
    if (t.pending) {
      t.next = notification;  // sent once the service answered the last
      return true;
    }
  }

  QVariantMap hints;
  hints.insert(QStringLiteral("urgency"),
               QVariant::fromValue(UrgencyLevel(notification.urgency)));
  // The service shows the program's name and icon from its desktop entry.
  hints.insert(QStringLiteral("desktop-entry"),
               QStringLiteral("relay-monitor"));
  const uint replaces = tag.isEmpty() ? 0 : platform_->tags[tag].id;

  QDBusMessage call = QDBusMessage::createMethodCall(
      kService, kPath, kInterface, QStringLiteral("Notify"));
  call << QCoreApplication::applicationName() << replaces
       << QStringLiteral("relay-monitor") << notification.summary
       << BodyMarkup(notification.body) << QStringList() << hints
       << notification.expireMs;
  // Never auto-start a service: where none runs, the call fails at once.
  call.setAutoStartService(false);

  // Asynchronous: a slow or absent service never holds up the window.
  const QDBusPendingCall pending = bus.asyncCall(call);
  if (!tag.isEmpty()) {
    platform_->tags[tag].pending = true;
    platform_->tags[tag].call = pending;
  }
  auto* watcher = new QDBusPendingCallWatcher(pending, this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, tag](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<uint> reply = *finished;
            if (!tag.isEmpty())
              Answered(tag, reply.isError() ? 0 : reply.value());
            if (reply.isError()) {
              emit refused(reply.error().message());
              return;
            }
            emit delivered(tag);
          });
  return true;
}

void DesktopNotifications::Answered(const QString& tag, uint id) {
  const auto it = platform_->tags.find(tag);
  if (it == platform_->tags.end() || !it->pending) return;
  it->pending = false;
  if (id != 0) it->id = id;
  if (it->closeWanted) {
    if (it->id != 0) QDBusConnection::sessionBus().asyncCall(CloseCall(it->id));
    platform_->tags.erase(it);
    return;
  }
  if (it->next) {
    const DesktopNotification next = *it->next;
    it->next.reset();
    show(next);
  }
}

void DesktopNotifications::close(const QString& tag) {
  const auto it = platform_->tags.find(tag);
  if (it == platform_->tags.end()) return;
  if (it->pending) {
    it->next.reset();
    it->closeWanted = true;
    return;
  }
  if (it->id != 0) QDBusConnection::sessionBus().asyncCall(CloseCall(it->id));
  platform_->tags.erase(it);
}

void DesktopNotifications::closeAll() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The program is ending: each call waits for its answer, with the events
  // handled meanwhile, for at most a moment.
  constexpr int kWaitMs = 2000;
  for (auto it = platform_->tags.begin(); it != platform_->tags.end(); ++it) {
    uint id = it->id;
    if (it->pending) {
      // Its id comes with the answer.
      auto* watcher = new QDBusPendingCallWatcher(it->call, this);
      QEventLoop loop;
      connect(watcher, &QDBusPendingCallWatcher::finished, &loop,
              &QEventLoop::quit);
      QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
      if (!watcher->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
      const QDBusPendingReply<uint> reply = *watcher;
      if (watcher->isFinished() && !reply.isError()) id = reply.value();
      delete watcher;
    }
    if (id != 0) bus.call(CloseCall(id), QDBus::BlockWithGui, kWaitMs);
  }
  platform_->tags.clear();
}
