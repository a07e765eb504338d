/*
 * Receives the plant's messages through libmosquitto, whose own thread runs the static callbacks.
 * Messages gather in waiting_ under the mutex, and one queued call to Deliver hands them over as a
 * batch on the thread this object lives in. Connection changes cross the same way through
 * PostConnection. Start creates the library's client and Stop ends its thread before freeing it;
 * both do nothing when repeated.
 */
#include "recorder/broker_client.h"

#include <mosquitto.h>

#include <QMetaObject>
#include <mutex>

#include "mqtt/topics.h"

namespace recorder {

namespace {

constexpr int kKeepAliveSeconds = 30;

// The library's global setup must run once per process, however many clients are started.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

QString ErrorText(int rc) { return QString::fromUtf8(mosquitto_strerror(rc)); }

// The library takes null as "no such file", while an empty string would count as a file name. The
// pointer is valid only as long as the bytes are.
const char* OrNull(const QByteArray& bytes) {
  return bytes.isEmpty() ? nullptr : bytes.constData();
}

}  // namespace

BrokerClient::BrokerClient(BrokerLogin login, QString prefix, Bounds bounds,
                           QObject* parent)
    : QObject(parent),
      login_(std::move(login)),
      prefix_(prefix.toUtf8()),
      bounds_(bounds) {
  // Needed for a batch to travel through a queued connection.
  qRegisterMetaType<std::vector<recorder::Message>>();
}

BrokerClient::~BrokerClient() { Stop(); }

// False means the client could not be set up, with the reason in problem_. A broker that cannot be
// reached is no failure: Start still returns true and ConnectionChanged tells of it.
bool BrokerClient::Start() {
  if (client_) return true;
  InitLibrary();
  const QByteArray id = login_.clientId.toUtf8();
  // Clean session off: the broker keeps the subscriptions and the QoS 1
  // events for this id while the recorder is away.
  client_ = mosquitto_new(id.constData(), false, this);
  if (!client_) {
    problem_ = ErrorText(MOSQ_ERR_NOMEM);
    return false;
  }
  // Set before the loop thread starts, so no early event is missed. The callbacks get this object
  // back as their self argument.
  mosquitto_connect_callback_set(client_, &BrokerClient::OnConnect);
  mosquitto_disconnect_callback_set(client_, &BrokerClient::OnDisconnect);
  mosquitto_message_callback_set(client_, &BrokerClient::OnMessage);
  mosquitto_log_callback_set(client_, &BrokerClient::OnLog);
  // Pauses between attempts grow from 1 second to at most 30.
  mosquitto_reconnect_delay_set(client_, 1, 30, true);
  // The replay requests sent while the broker is away wait in the client.
  mosquitto_max_inflight_messages_set(client_, 100);

  int rc = MOSQ_ERR_SUCCESS;
  if (!login_.user.isEmpty()) {
    const QByteArray user = login_.user.toUtf8();
    const QByteArray password = login_.password.value_or(QByteArray());
    // A password that is not set goes as null, which differs from one that is set but empty.
    rc = mosquitto_username_pw_set(
        client_, user.constData(),
        login_.password ? password.constData() : nullptr);
  }
  // Without a CA file the connection is made without TLS, and the certificate and key are ignored.
  if (rc == MOSQ_ERR_SUCCESS && !login_.caFile.isEmpty()) {
    const QByteArray ca = login_.caFile.toLocal8Bit();
    const QByteArray cert = login_.certFile.toLocal8Bit();
    const QByteArray key = login_.keyFile.toLocal8Bit();
    rc = mosquitto_tls_set(client_, ca.constData(), nullptr, OrNull(cert),
                           OrNull(key), nullptr);
    // The 1 makes the library demand and verify the broker's certificate.
    if (rc == MOSQ_ERR_SUCCESS)
      rc = mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
  }
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(client_);
  if (rc != MOSQ_ERR_SUCCESS) {
    problem_ = ErrorText(rc);
    // With the client gone and the pointer null, a later Start begins afresh.
    mosquitto_destroy(client_);
    client_ = nullptr;
    return false;
  }
  const QByteArray host = login_.host.toUtf8();
  rc = mosquitto_connect_async(client_, host.constData(), login_.port,
                               kKeepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS) {
    emit ConnectionChanged(false, ErrorText(rc));
    if (rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_EAI)
      mosquitto_reconnect_async(client_);
  }
  return true;
}

// The order matters: disconnecting lets the loop end, stopping it waits for the thread, and only
// then can no callback touch the client being freed. The queued notice of this disconnect finds
// connected_ already false and no detail, so it emits nothing.
void BrokerClient::Stop() {
  if (!client_) return;
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
  client_ = nullptr;
  connected_ = false;
}

// Sent at QoS 1 and not retained. Before Start or after Stop the message is dropped silently.
void BrokerClient::Publish(const QByteArray& topic, const QByteArray& payload) {
  if (!client_) return;
  mosquitto_publish(client_, nullptr, topic.constData(),
                    static_cast<int>(payload.size()), payload.constData(), 1,
                    false);
}

std::size_t BrokerClient::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

// --- On the client thread --------------------------------------------------

void BrokerClient::OnConnect(mosquitto* client, void* self, int rc) {
  auto* me = static_cast<BrokerClient*>(self);
  if (rc != 0) {
    me->PostConnection(false, QString::fromUtf8(mosquitto_connack_string(rc)));
    return;
  }
  // Subscribed at every connection: the broker may have lost the session
  // (restarted without persistence), and the retained states come anew.
  const QString prefix = QString::fromUtf8(me->prefix_);
  const auto every = [&](const QString& levels) {
    return mqtt::Topics::EveryStation(prefix, levels).toUtf8();
  };
  const QByteArray events = every(QLatin1String(mqtt::level::kEvent));
  const QByteArray status = every(QLatin1String(mqtt::level::kStatus));
  const QByteArray line = every(QLatin1String(mqtt::level::kLine));
  const QByteArray input =
      every(QLatin1String(mqtt::level::kInput) + QStringLiteral("/+"));
  // The library's signature wants non-const pointers. They point into the byte arrays above, which
  // must live until the call returns.
  char* states[] = {const_cast<char*>(status.constData()),
                    const_cast<char*>(line.constData()),
                    const_cast<char*>(input.constData())};
  // Events use QoS 1 so that the broker queues them for an absent recorder; the states use 0, as
  // retained ones come again with each subscription.
  int sub = mosquitto_subscribe(client, nullptr, events.constData(), 1);
  if (sub == MOSQ_ERR_SUCCESS)
    sub =
        mosquitto_subscribe_multiple(client, nullptr, 3, states, 0, 0, nullptr);
  me->PostConnection(sub == MOSQ_ERR_SUCCESS,
                     sub == MOSQ_ERR_SUCCESS ? QString() : ErrorText(sub));
}

void BrokerClient::OnDisconnect(mosquitto*, void* self, int rc) {
  static_cast<BrokerClient*>(self)->PostConnection(
      false, rc == 0 ? QString() : ErrorText(rc));
}

void BrokerClient::OnLog(mosquitto*, void* self, int level, const char* text) {
  if (level != MOSQ_LOG_ERR || !text) return;
  static_cast<BrokerClient*>(self)->PostConnection(
      false, QString::fromUtf8(text).left(300));
}

void BrokerClient::OnMessage(mosquitto*, void* self,
                             const mosquitto_message* m) {
  static_cast<BrokerClient*>(self)->Take(*m);
}

void BrokerClient::Take(const mosquitto_message& m) {
  Message r;
  r.topic = QByteArray(m.topic ? m.topic : "");
  // An oversized message keeps its topic and the flag but no payload, so the receiver still learns
  // where it came from.
  r.tooLarge = m.payloadlen < 0 ||
               static_cast<std::size_t>(m.payloadlen) > bounds_.payloadBytes;
  if (!r.tooLarge)
    r.payload = QByteArray(static_cast<const char*>(m.payload), m.payloadlen);
  const std::size_t bytes = r.topic.size() + r.payload.size();
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    // Either bound alone turns a message away. With a limit of 3 messages, the fourth before a
    // delivery is only counted in overflowed_.
    if (waiting_.size() >= bounds_.waitingMessages ||
        waitingBytes_ + bytes > bounds_.waitingBytes) {
      overflowed_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    waiting_.push_back(std::move(r));
    waitingBytes_ += bytes;
    // Only the first message of a batch posts a delivery; those that follow join the batch already
    // on its way.
    post = !deliveryPosted_;
    deliveryPosted_ = true;
  }
  if (post) {
    QMetaObject::invokeMethod(this, &BrokerClient::Deliver,
                              Qt::QueuedConnection);
  }
}

void BrokerClient::PostConnection(bool connected, const QString& detail) {
  QMetaObject::invokeMethod(
      this,
      [this, connected, detail] {
        // Runs on this object's thread, so connected_ needs no lock. A repeated state is emitted
        // only with a detail: two failed attempts in a row are both told.
        const bool changed = connected != connected_;
        connected_ = connected;
        if (changed || !detail.isEmpty())
          emit ConnectionChanged(connected, detail);
      },
      Qt::QueuedConnection);
}

// --- Back on the thread that made the client -------------------------------

void BrokerClient::Deliver() {
  std::vector<Message> batch;
  {
    std::lock_guard lock(mutex_);
    // Swap and flag change under one lock, so a message arriving afterwards posts a new delivery
    // and none is left behind. The signal goes out after unlocking, which lets a receiver call
    // Waiting without a deadlock.
    batch.swap(waiting_);
    waitingBytes_ = 0;
    deliveryPosted_ = false;
  }
  if (!batch.empty()) emit Received(batch);
}

}  // namespace recorder
