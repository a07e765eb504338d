/*
 * Publishes alarm states to an MQTT broker as retained messages. Start sets up the client and its
 * network thread and then asks for a connection without waiting for it; OnConnect and OnDisconnect
 * keep connected_ current from the library's callbacks. Publish refuses while that flag is false,
 * so the caller learns that nothing was handed over. Stop undoes Start and may be called again.
 */
#include "recorder/web_alarm_publisher.h"

#include <mosquitto.h>

namespace recorder {
namespace {

const char* OrNull(const QByteArray& bytes) {
  return bytes.isEmpty() ? nullptr : bytes.constData();
}

}  // namespace

AlarmPublisher::AlarmPublisher(plant::BrokerLogin login, QString prefix)
    : login_(std::move(login)), prefix_(std::move(prefix)) {}

AlarmPublisher::~AlarmPublisher() { Stop(); }

bool AlarmPublisher::Start(std::string& problem) {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
  // With no id given and a clean session, the library makes up a client id. `this` comes back as
  // `self` in the callbacks.
  client_ = mosquitto_new(nullptr, true, this);
  if (!client_) {
    problem = mosquitto_strerror(MOSQ_ERR_NOMEM);
    return false;
  }
  mosquitto_connect_callback_set(client_, &AlarmPublisher::OnConnect);
  mosquitto_disconnect_callback_set(client_, &AlarmPublisher::OnDisconnect);
  mosquitto_reconnect_delay_set(client_, 1, 30, true);
  int rc = MOSQ_ERR_SUCCESS;
  if (!login_.user.isEmpty()) {
    const QByteArray user = login_.user.toUtf8();
    const QByteArray password = login_.password.value_or(QByteArray());
    // A null password means none is sent, which differs from one that is set but empty.
    rc = mosquitto_username_pw_set(
        client_, user.constData(),
        login_.password ? password.constData() : nullptr);
  }
  if (rc == MOSQ_ERR_SUCCESS && !login_.caFile.isEmpty()) {
    const QByteArray ca = login_.caFile.toLocal8Bit();
    const QByteArray cert = login_.certFile.toLocal8Bit();
    const QByteArray key = login_.keyFile.toLocal8Bit();
    rc = mosquitto_tls_set(client_, ca.constData(), nullptr, OrNull(cert),
                           OrNull(key), nullptr);
    if (rc == MOSQ_ERR_SUCCESS)
      rc = mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
  }
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(client_);
  if (rc != MOSQ_ERR_SUCCESS) {
    problem = mosquitto_strerror(rc);
    mosquitto_destroy(client_);
    client_ = nullptr;
    return false;
  }
  const QByteArray host = login_.host.toUtf8();
  rc = mosquitto_connect_async(client_, host.constData(), login_.port, 30);
  // A failed first attempt does not fail Start: the connection is asked for once more, and Publish
  // returns false until OnConnect reports success.
  if (rc != MOSQ_ERR_SUCCESS) mosquitto_reconnect_async(client_);
  return true;
}

void AlarmPublisher::Stop() {
  if (!client_) return;
  // The disconnect lets the network thread finish, so the unforced loop_stop can join it; the
  // client is destroyed only once no thread uses it.
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
  client_ = nullptr;
}

bool AlarmPublisher::Publish(const std::string& station,
                             const std::string& condition,
                             const std::string& json) {
  const std::lock_guard lock(mutex_);
  if (!client_ || !connected_) return false;
  const QByteArray topic =
      (prefix_ + u'/' + QString::fromStdString(station) +
       QStringLiteral("/alarm/") + QString::fromStdString(condition))
          .toUtf8();
  // Sent with QoS 1 and retained. True means the library took the message, not that the broker has
  // it.
  return mosquitto_publish(client_, nullptr, topic.constData(),
                           static_cast<int>(json.size()), json.data(), 1,
                           true) == MOSQ_ERR_SUCCESS;
}

void AlarmPublisher::OnConnect(mosquitto*, void* self, int rc) {
  static_cast<AlarmPublisher*>(self)->connected_ = rc == 0;
}

void AlarmPublisher::OnDisconnect(mosquitto*, void* self, int) {
  static_cast<AlarmPublisher*>(self)->connected_ = false;
}

}  // namespace recorder
