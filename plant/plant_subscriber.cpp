#include "plant/plant_subscriber.h"

#include <mosquitto.h>

#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <mutex>

#include "mqtt/tls_context.h"
#include "mqtt/topics.h"

namespace plant {

namespace {

constexpr int kKeepAliveSeconds = 30;
// Backoff while the broker is away: 1 s, doubling up to a minute.
constexpr unsigned kRetryFirst = 1;
constexpr unsigned kRetryMost = 60;

void InitLibrary() {
  // Not thread safe, and needed once per process.
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

QString ErrorText(int rc) { return QString::fromUtf8(mosquitto_strerror(rc)); }

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A file name for libmosquitto, or none for an empty setting.
const char* OrNull(const QByteArray& bytes) {
  return bytes.isEmpty() ? nullptr : bytes.constData();
}

}  // namespace

PlantSubscriber::PlantSubscriber(BrokerLogin login, QString prefix,
                                 Bounds bounds, QObject* parent)
    : QObject(parent),
      login_(std::move(login)),
      prefix_(std::move(prefix)),
      topic_(mqtt::Topics::EveryStation(prefix_, QStringLiteral("#"))),
      bounds_(bounds) {}

PlantSubscriber::~PlantSubscriber() { Stop(); }

bool PlantSubscriber::Start() {
  if (client_) return true;
  InitLibrary();
  problem_.clear();
  client_ = mosquitto_new(nullptr, true, this);
  if (!client_) {
    problem_ = ErrorText(MOSQ_ERR_NOMEM);
    return false;
  }
  mosquitto_connect_callback_set(client_, &PlantSubscriber::OnConnect);
  mosquitto_disconnect_callback_set(client_, &PlantSubscriber::OnDisconnect);
  mosquitto_message_callback_set(client_, &PlantSubscriber::OnMessage);
  mosquitto_log_callback_set(client_, &PlantSubscriber::OnLog);
  mosquitto_reconnect_delay_set(client_, kRetryFirst, kRetryMost, true);

  int rc = MOSQ_ERR_SUCCESS;
  if (!login_.user.isEmpty()) {
    const QByteArray user = login_.user.toUtf8();
    const QByteArray password = login_.password.value_or(QByteArray());
    rc = mosquitto_username_pw_set(
        client_, user.constData(),
        login_.password ? password.constData() : nullptr);
  }
  if (rc == MOSQ_ERR_SUCCESS && login_.tlsUseSystemStore) {
    // The system's authorities, and the CA file too: a context of our own.
    std::string error;
    void* context = mqtt::SystemStoreTlsContext(
        login_.host, {login_.caFile, login_.certFile, login_.keyFile}, error);
    if (context == nullptr) {
      problem_ = QString::fromStdString(error);
      mosquitto_destroy(client_);
      client_ = nullptr;
      return false;
    }
    rc = mosquitto_int_option(client_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    if (rc == MOSQ_ERR_SUCCESS)
      rc = mosquitto_void_option(client_, MOSQ_OPT_SSL_CTX, context);
    mqtt::FreeTlsContext(context);
  } else if (rc == MOSQ_ERR_SUCCESS && !login_.caFile.isEmpty()) {
    const QByteArray ca = login_.caFile.toLocal8Bit();
    const QByteArray cert = login_.certFile.toLocal8Bit();
    const QByteArray key = login_.keyFile.toLocal8Bit();
    rc = mosquitto_tls_set(client_, ca.constData(), nullptr, OrNull(cert),
                           OrNull(key), nullptr);
    // 1: verify the broker's certificate; its name is checked as well
    // (tls_insecure stays off).
    if (rc == MOSQ_ERR_SUCCESS) {
      rc = mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
    }
  }
  if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(client_);
  if (rc != MOSQ_ERR_SUCCESS) {
    problem_ = ErrorText(rc);
    mosquitto_destroy(client_);
    client_ = nullptr;
    return false;
  }
  state_ = BrokerState::kConnecting;
  emit StateChanged(state_, QString());
  const QByteArray host = login_.host.toUtf8();
  rc = mosquitto_connect_async(client_, host.constData(), login_.port,
                               kKeepAliveSeconds);
  // A broker that is not there yet is retried by the client thread.
  if (rc != MOSQ_ERR_SUCCESS) {
    state_ = BrokerState::kDisconnected;
    emit StateChanged(state_, ErrorText(rc));
    if (rc == MOSQ_ERR_ERRNO || rc == MOSQ_ERR_EAI) {
      mosquitto_reconnect_async(client_);
    }
  }
  return true;
}

void PlantSubscriber::Stop() {
  if (!client_) return;
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
  mosquitto_destroy(client_);
  client_ = nullptr;
  state_ = BrokerState::kDisconnected;
}

QByteArray PlantSubscriber::FirstOverflowed() const {
  std::lock_guard lock(mutex_);
  return firstOverflowed_;
}

bool PlantSubscriber::Publish(const QString& topic, const QByteArray& payload,
                              bool retain) {
  if (!client_ || state_ != BrokerState::kConnected) return false;
  const QByteArray name = topic.toUtf8();
  return mosquitto_publish(client_, nullptr, name.constData(),
                           static_cast<int>(payload.size()),
                           payload.constData(), 1, retain) == MOSQ_ERR_SUCCESS;
}

std::size_t PlantSubscriber::Waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

// --- On the client thread --------------------------------------------------

void PlantSubscriber::OnConnect(mosquitto* client, void* self, int rc) {
  auto* me = static_cast<PlantSubscriber*>(self);
  if (rc != 0) {
    // The broker refused us (login, protocol): said, and retried.
    me->PostState(BrokerState::kRefused,
                  QString::fromUtf8(mosquitto_connack_string(rc)));
    return;
  }
  // A clean session each time: the broker sends every retained state anew,
  // so a view that missed messages while away is whole again.
  const int sub = me->Subscribe(client);
  me->PostState(sub == MOSQ_ERR_SUCCESS ? BrokerState::kConnected
                                        : BrokerState::kDisconnected,
                sub == MOSQ_ERR_SUCCESS ? QString() : ErrorText(sub));
}

int PlantSubscriber::Subscribe(mosquitto* client) {
  // The states at QoS 0: a broker on its default settings queues at most
  // a thousand QoS 1 messages for a client and drops the rest, which is
  // fewer than a plant's retained states; at QoS 0 it sends them all. The
  // events at QoS 1, so none is lost on the way; the broker sends a
  // message that both filters match once, at the higher QoS.
  const QByteArray states = topic_.toUtf8();
  const QByteArray events =
      mqtt::Topics::EveryStation(prefix_, QLatin1String(mqtt::level::kEvent))
          .toUtf8();
  int rc = mosquitto_subscribe(client, nullptr, states.constData(), 0);
  if (rc == MOSQ_ERR_SUCCESS) {
    rc = mosquitto_subscribe(client, nullptr, events.constData(), 1);
  }
  return rc;
}

void PlantSubscriber::Resubscribe() {
  // Subscribing again makes the broker send every retained state once
  // more: what a burst of reconnecting stations pushed past the view (a
  // broker restart) is put right.
  if (client_ && state_ == BrokerState::kConnected) {
    const QByteArray states = topic_.toUtf8();
    mosquitto_subscribe(client_, nullptr, states.constData(), 0);
  }
}

void PlantSubscriber::OnDisconnect(mosquitto*, void* self, int rc) {
  auto* me = static_cast<PlantSubscriber*>(self);
  me->PostState(BrokerState::kDisconnected,
                rc == 0 ? QString() : ErrorText(rc));
}

void PlantSubscriber::OnLog(mosquitto*, void* self, int level,
                            const char* text) {
  // A failed attempt (a TLS handshake refused, a certificate that does not
  // verify) calls no other callback: its error is the reason shown.
  if (level != MOSQ_LOG_ERR || !text) return;
  static_cast<PlantSubscriber*>(self)->PostState(
      BrokerState::kDisconnected, QString::fromUtf8(text).left(300));
}

void PlantSubscriber::OnMessage(mosquitto*, void* self,
                                const mosquitto_message* m) {
  static_cast<PlantSubscriber*>(self)->Take(*m);
}

void PlantSubscriber::Take(const mosquitto_message& m) {
  ReceivedMessage r;
  r.topic = QByteArray(m.topic ? m.topic : "");
  r.tooLarge = m.payloadlen < 0 ||
               static_cast<std::size_t>(m.payloadlen) > bounds_.payloadBytes;
  if (!r.tooLarge) {
    r.payload = QByteArray(static_cast<const char*>(m.payload), m.payloadlen);
  }
  r.retained = m.retain;
  r.qos = m.qos;
  r.receivedNs = SteadyNs();
  const std::size_t bytes = r.topic.size() + r.payload.size();
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= bounds_.waitingMessages ||
        waitingBytes_ + bytes > bounds_.waitingBytes) {
      if (overflowed_.fetch_add(1, std::memory_order_relaxed) == 0) {
        firstOverflowed_ = r.topic;
      }
      return;
    }
    waiting_.push_back(std::move(r));
    waitingBytes_ += bytes;
    post = !deliveryPosted_;
    deliveryPosted_ = true;
  }
  // One wake-up per batch: the event queue never holds a message each.
  if (post) {
    QMetaObject::invokeMethod(this, &PlantSubscriber::Deliver,
                              Qt::QueuedConnection);
  }
}

void PlantSubscriber::PostState(BrokerState state, const QString& detail) {
  QMetaObject::invokeMethod(
      this,
      [this, state, detail] {
        state_ = state;
        if (state == BrokerState::kConnected) {
          // Each connection is a new generation: a resubscription planned
          // for an earlier one is not made.
          const std::uint64_t generation = ++connections_;
          for (const int ms : bounds_.resubscribeMs) {
            QTimer::singleShot(ms, this, [this, generation] {
              if (generation == connections_) Resubscribe();
            });
          }
        }
        emit StateChanged(state, detail);
      },
      Qt::QueuedConnection);
}

// --- Back on the thread that made the subscriber
// ------------------------------

void PlantSubscriber::Deliver() {
  std::vector<ReceivedMessage> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(waiting_);
    waitingBytes_ = 0;
    deliveryPosted_ = false;
  }
  if (!batch.empty()) emit Received(batch);
}

}  // namespace plant
