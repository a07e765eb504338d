// A D-Bus session bus of the test's own (dbus-daemon --session, listening
// in the test's temporary folder), and a desktop notification service on
// it that records every Notify and CloseNotification call and answers as a
// real one does.
#pragma once

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <filesystem>
#include <vector>

class SessionBus {
 public:
  // Starts the daemon with its socket in `folder`; address() is empty when
  // it did not start.
  explicit SessionBus(const std::filesystem::path& folder) {
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--session"),
                          QStringLiteral("--nofork"),
                          QStringLiteral("--print-address"),
                          QStringLiteral("--address=unix:dir=") +
                              QString::fromStdString(folder.string())});
    daemon_.start();
    if (!daemon_.waitForStarted(10000)) return;
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  ~SessionBus() {
    daemon_.kill();
    daemon_.waitForFinished(10000);
  }

  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// One Notify call as the service received it.
struct ReceivedNotification {
  QString appName;
  uint replacesId = 0;
  QString appIcon;
  QString summary;
  QString body;
  QVariantMap hints;
  int expireTimeout = 0;
  uint id = 0;  // the id the service answered with

  int urgency() const {
    return hints.value(QStringLiteral("urgency"), -1).toInt();
  }
};

// org.freedesktop.Notifications on a connection of its own to `address`.
class NotificationService : public QDBusVirtualObject {
 public:
  explicit NotificationService(const QString& address)
      : connection_(QDBusConnection::connectToBus(
            address, QStringLiteral("notification-service"))) {
    registered_ = connection_.isConnected() &&
                  connection_.registerVirtualObject(
                      QStringLiteral("/org/freedesktop/Notifications"), this,
                      QDBusConnection::SubPath) &&
                  connection_.registerService(
                      QStringLiteral("org.freedesktop.Notifications"));
  }
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;
  ~NotificationService() override {
    connection_.unregisterObject(
        QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-service"));
  }

  bool registered() const { return registered_; }
  const std::vector<ReceivedNotification>& received() const {
    return received_;
  }
  // The ids of CloseNotification calls, in order.
  const std::vector<uint>& closed() const { return closed_; }

  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.freedesktop.Notifications\">"
        "<method name=\"Notify\">"
        "<arg direction=\"in\" type=\"s\"/><arg direction=\"in\" type=\"u\"/>"
        "<arg direction=\"in\" type=\"s\"/><arg direction=\"in\" type=\"s\"/>"
        "<arg direction=\"in\" type=\"s\"/><arg direction=\"in\" type=\"as\"/>"
        "<arg direction=\"in\" type=\"a{sv}\"/>"
        "<arg direction=\"in\" type=\"i\"/><arg direction=\"out\" type=\"u\"/>"
        "</method>"
        "<method name=\"CloseNotification\">"
        "<arg direction=\"in\" type=\"u\"/></method></interface>");
  }

  bool handleMessage(const QDBusMessage& message,
                     const QDBusConnection& connection) override {
    if (message.member() == QStringLiteral("CloseNotification") &&
        message.arguments().size() == 1) {
      closed_.push_back(message.arguments()[0].toUInt());
      connection.send(message.createReply());
      return true;
    }
    if (message.member() != QStringLiteral("Notify") ||
        message.arguments().size() != 8) {
      connection.send(message.createErrorReply(
          QDBusError::UnknownMethod, QStringLiteral("not served here")));
      return true;
    }
    const QVariantList a = message.arguments();
    ReceivedNotification n;
    n.appName = a[0].toString();
    n.replacesId = a[1].toUInt();
    n.appIcon = a[2].toString();
    n.summary = a[3].toString();
    n.body = a[4].toString();
    n.hints = qdbus_cast<QVariantMap>(a[6]);
    n.expireTimeout = a[7].toInt();
    // The protocol's rule: a replaced notification keeps its id.
    n.id = n.replacesId != 0 ? n.replacesId : ++lastId_;
    received_.push_back(n);
    connection.send(message.createReply(QVariant::fromValue(n.id)));
    return true;
  }

 private:
  QDBusConnection connection_;
  bool registered_ = false;
  std::vector<ReceivedNotification> received_;
  std::vector<uint> closed_;
  uint lastId_ = 0;
};
