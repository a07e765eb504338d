#include "mqtt/publisher.h"

#include <mosquitto.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "mqtt/own_retained.h"
#include "mqtt/payloads.h"
#include "mqtt/tls_context.h"
#include "mqtt/tls_support.h"
#include "mqtt/topics.h"

namespace mqtt {

namespace {

constexpr int kQos = 1;
constexpr char kNoAnswer[] = "the broker does not answer";
// How often the connection is looked after without traffic: keep-alive,
// retries, a TCP connect that completes without a readable socket.
constexpr int kTickMs = 50;

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

QString NewRun() {
  const quint64 n = QRandomGenerator::system()->generate64();
  return QString::number(n, 16).rightJustified(16, u'0');
}

}  // namespace

// Everything that touches libmosquitto, on the publisher's thread.
class PublisherWorker : public QObject {
 public:
  explicit PublisherWorker(Publisher& owner)
      : owner_(owner),
        config_(owner.config_),
        options_(owner.options_),
        topics_(config_.prefix, config_.station),
        retryDelay_(options_.firstRetry) {}

  ~PublisherWorker() override { DropClient(); }

  void Begin() {
    InitLibrary();
    tick_ = new QTimer(this);
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this,
            [this] { Service(Activity::kTick); });
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] { Attempt(); });
    Attempt();
  }

  // New events or states were recorded.
  void Woken() {
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.wakePosted_ = false;
    }
    Pump();
  }

  void Shutdown() {
    stopping_ = true;
    retry_->stop();
    if (connected_) {
      const QByteArray status = topics_.status().toUtf8();
      int mid = 0;
      if (mosquitto_publish(mosq_, &mid, status.constData(),
                            int(std::strlen(kOffline)), kOffline, kQos,
                            true) == MOSQ_ERR_SUCCESS)
        offlineMid_ = mid;
      Pump();
      QEventLoop wait;
      drained_ = &wait;
      QTimer::singleShot(options_.stopTimeout, &wait, &QEventLoop::quit);
      if (!Drained()) wait.exec();
      drained_ = nullptr;
      if (mosq_ != nullptr) {
        mosquitto_disconnect(mosq_);
        // The DISCONNECT goes out with the next writes; then the library
        // closes the socket and the loop says so.
        for (int i = 0; i < 20 && mosq_ != nullptr; ++i)
          if (mosquitto_loop_write(mosq_, 1) != MOSQ_ERR_SUCCESS ||
              !mosquitto_want_write(mosq_))
            break;
      }
    }
    DropClient();
    delete tick_;
    delete retry_;
    tick_ = retry_ = nullptr;
    SetStatus(BrokerStatus::kOff, {});
    thread()->quit();
  }

 private:
  // --- Connecting ---------------------------------------------------------

  void Attempt() {
    if (stopping_) return;
    DropClient();
    lastError_.clear();
    const QByteArray id =
        (config_.prefix + u'/' + config_.station + u'/' + owner_.run_.left(8))
            .toUtf8();
    mosq_ = mosquitto_new(id.constData(), true, this);
    if (mosq_ == nullptr) return Failed(std::strerror(errno));
    mosquitto_connect_callback_set(mosq_, &PublisherWorker::OnConnect);
    mosquitto_publish_callback_set(mosq_, &PublisherWorker::OnPublish);
    mosquitto_log_callback_set(mosq_, &PublisherWorker::OnLog);
    mosquitto_message_callback_set(mosq_, &PublisherWorker::OnMessage);
    // Our own window bounds what is in flight.
    mosquitto_max_inflight_messages_set(mosq_, 0);
    // An event is one small packet: out at once, not held for the next.
    mosquitto_int_option(mosq_, MOSQ_OPT_TCP_NODELAY, 1);

    const QByteArray status = topics_.status().toUtf8();
    mosquitto_will_set(mosq_, status.constData(), int(std::strlen(kOffline)),
                       kOffline, kQos, true);
    if (!config_.user.isEmpty()) {
      std::optional<QByteArray> password;
      if (!config_.passwordFile.isEmpty()) {
        Problem problem{};
        password = ReadPasswordFile(config_.passwordFile, problem);
        if (!password) return Failed(ProblemText(i18n::lgEnglish, problem));
      }
      const int rc =
          mosquitto_username_pw_set(mosq_, config_.user.toUtf8().constData(),
                                    password ? password->constData() : nullptr);
      if (password) password->fill('\0');
      if (rc != MOSQ_ERR_SUCCESS) return Failed(mosquitto_strerror(rc));
    }
    if (config_.tlsUseSystemStore) {
      // A context of our own, which the library uses as it is.
      std::string error;
      void* context = SystemStoreTlsContext(
          config_.host, {config_.caFile, config_.certFile, config_.keyFile},
          error);
      if (context == nullptr) return Failed(error);
      int rc = mosquitto_int_option(mosq_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
      if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_void_option(mosq_, MOSQ_OPT_SSL_CTX, context);
      FreeTlsContext(context);  // the client holds its own reference
      if (rc != MOSQ_ERR_SUCCESS) return Failed(Reason(rc, errno));
    } else if (config_.tls()) {
      const QByteArray ca = config_.caFile.toLocal8Bit();
      const QByteArray cert = config_.certFile.toLocal8Bit();
      const QByteArray key = config_.keyFile.toLocal8Bit();
      int rc =
          mosquitto_tls_set(mosq_, ca.constData(), nullptr,
                            cert.isEmpty() ? nullptr : cert.constData(),
                            key.isEmpty() ? nullptr : key.constData(), nullptr);
      // The broker's certificate and its name are always checked.
      if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_tls_opts_set(mosq_, 1, nullptr, nullptr);
      if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_tls_insecure_set(mosq_, false);
      if (rc != MOSQ_ERR_SUCCESS) return Failed(Reason(rc, errno));
    }

    SetStatus(BrokerStatus::kConnecting, {});
    const QByteArray host = config_.host.toUtf8();
    const int rc = mosquitto_connect_async(mosq_, host.constData(),
                                           config_.effectivePort(),
                                           options_.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) return Failed(Reason(rc, errno));
    connectDeadline_.start();
    Watch();
    tick_->start();
  }

  // Socket notifiers for the client's socket (Qt's loop polls, so any
  // socket number will do, where select() stops at FD_SETSIZE): the
  // library reads when it can read, writes what it has queued when it can
  // write.
  void Watch() {
    const auto socket = static_cast<qintptr>(mosquitto_socket(mosq_));
    if (socket < 0) return;
    if (read_ == nullptr || read_->socket() != socket) {
      delete read_;
      delete write_;
      read_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
      write_ = new QSocketNotifier(socket, QSocketNotifier::Write, this);
      connect(read_, &QSocketNotifier::activated, this,
              [this] { Service(Activity::kRead); });
      connect(write_, &QSocketNotifier::activated, this,
              [this] { Service(Activity::kWrite); });
    }
    // Only while the library has something to write (the CONNECT waits
    // for the TCP connection too): a socket is writable nearly always.
    write_->setEnabled(mosquitto_want_write(mosq_));
  }

  enum class Activity { kRead, kWrite, kTick };
  void Service(Activity activity) {
    if (mosq_ == nullptr) return;
    errno = 0;
    int rc = MOSQ_ERR_SUCCESS;
    switch (activity) {
      case Activity::kRead:
        rc = mosquitto_loop_read(mosq_, 1);
        break;
      case Activity::kWrite:
        rc = mosquitto_loop_write(mosq_, 1);
        break;
      case Activity::kTick:
        LookAfterOwnTopics();
        if (mosq_ == nullptr) return;
        rc = mosquitto_loop_misc(mosq_);
        if (rc == MOSQ_ERR_SUCCESS && mosq_ != nullptr &&
            mosquitto_want_write(mosq_))
          rc = mosquitto_loop_write(mosq_, 1);
        break;
    }
    const int error = errno;
    if (mosq_ == nullptr) return;
    if (rc != MOSQ_ERR_SUCCESS) return Ended(Reason(rc, error));
    if (!connected_ && connectDeadline_.isValid() &&
        connectDeadline_.hasExpired(options_.connectTimeout.count()))
      return Ended(kNoAnswer);
    Watch();
  }

  static std::string Reason(int rc, int error) {
    if (rc == MOSQ_ERR_ERRNO && error != 0) return std::strerror(error);
    std::string reason = mosquitto_strerror(rc);
    // The handshake ran on this thread: its error is in this thread's queue.
    if (rc == MOSQ_ERR_TLS) {
      const std::string tls = TakeTlsFailure();
      if (!tls.empty()) reason += " (" + tls + ")";
    }
    return reason;
  }

  void Failed(const std::string& reason) {
    DropClient();
    SetStatus(BrokerStatus::kAway, reason);
    ScheduleRetry();
  }

  // The connection (or the attempt) is over: what was in flight goes back
  // to the front of the queue, in order, for the next connection.
  void Ended(std::string reason) {
    if (!refusal_.empty()) reason = refusal_;
    if (!lastError_.empty() && reason.find(lastError_) == std::string::npos)
      reason += " (" + lastError_ + ")";
    RequeueInflight();
    DropClient();
    if (stopping_) return;
    SetStatus(BrokerStatus::kAway, reason);
    ScheduleRetry();
  }

  void ScheduleRetry() {
    if (stopping_) return;
    retry_->start(retryDelay_);
    retryDelay_ = std::min(retryDelay_ * 2, options_.lastRetry);
  }

  void DropClient() {
    delete read_;
    delete write_;
    read_ = write_ = nullptr;
    if (tick_ != nullptr) tick_->stop();
    if (mosq_ != nullptr) {
      mosquitto_destroy(mosq_);
      mosq_ = nullptr;
    }
    connected_ = false;
    refusal_.clear();
    inflight_.clear();
    connectDeadline_.invalidate();
  }

  void RequeueInflight() {
    if (inflight_.empty()) return;
    std::lock_guard lock(owner_.mutex_);
    // The map is ordered by mid, which wraps: order by seq instead.
    std::vector<Publisher::Pending> back;
    for (auto& [mid, pending] : inflight_) back.push_back(std::move(pending));
    std::sort(back.begin(), back.end(),
              [](const auto& a, const auto& b) { return a.seq < b.seq; });
    owner_.queue_.insert(owner_.queue_.begin(),
                         std::make_move_iterator(back.begin()),
                         std::make_move_iterator(back.end()));
    inflight_.clear();
  }

  // --- Connected ----------------------------------------------------------

  static void OnConnect(mosquitto*, void* self, int rc) {
    static_cast<PublisherWorker*>(self)->Connected(rc);
  }
  void Connected(int rc) {
    if (rc != 0) {
      refusal_ = mosquitto_connack_string(rc);
      return;  // the loop reports the end
    }
    connected_ = true;
    retryDelay_ = options_.firstRetry;
    own_.Connected(OwnRetained::Clock::now());
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.linePending_ = true;
      owner_.dumpPending_ = owner_.haveDump_;
      for (int i = 0; i < i18n::kInputCount; ++i)
        owner_.inputPending_[i] = owner_.inputKnown_[i];
    }
    SendRetained(topics_.status(), kOnline);
    discoverySent_ = false;
    SetStatus(BrokerStatus::kConnected, {});
    Pump();
    // Its own topics read back once its states are out: what the broker
    // kept there is then what it was just given, or a value to correct.
    for (const QByteArray& topic : own_.Subscriptions())
      mosquitto_subscribe(mosq_, nullptr, topic.constData(), kQos);
    own_.Subscribed();
  }

  // --- Its own retained topics ---------------------------------------------

  static void OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
    static_cast<PublisherWorker*>(self)->Received(*m);
  }
  void Received(const mosquitto_message& m) {
    if (m.topic == nullptr || stopping_) return;
    const QByteArrayView topic(m.topic);
    if (!own_.Owns(topic)) return;
    const QByteArray payload(static_cast<const char*>(m.payload), m.payloadlen);
    const std::optional<QByteArray> ours = OursOn(topic);
    if (own_.Take(topic, payload, m.retain, ours, OwnRetained::Clock::now()))
      SendRetained(QString::fromUtf8(topic), *ours);
    TellOwnTopics();
  }

  // What the station stands by on one of its retained topics.
  std::optional<QByteArray> OursOn(QByteArrayView topic) {
    if (topic == topics_.status().toUtf8()) return QByteArray(kOnline);
    std::lock_guard lock(owner_.mutex_);
    if (topic == topics_.line().toUtf8()) return LinePayload(owner_.line_);
    for (int i = 0; i < i18n::kInputCount; ++i) {
      if (topic == topics_.input(i + 1).toUtf8())
        return owner_.inputKnown_[i]
                   ? std::optional(InputPayload(owner_.inputs_[i]))
                   : std::nullopt;
    }
    return std::nullopt;
  }

  // Every state again now and then; the corrections told at most once a
  // minute, a duplicate id at once.
  void LookAfterOwnTopics() {
    if (!connected_ || stopping_) return;
    if (own_.ReassertDue(OwnRetained::Clock::now())) {
      {
        std::lock_guard lock(owner_.mutex_);
        owner_.linePending_ = true;
        for (int i = 0; i < i18n::kInputCount; ++i)
          owner_.inputPending_[i] = owner_.inputKnown_[i];
      }
      SendRetained(topics_.status(), kOnline);
      Pump();
    }
    TellOwnTopics();
  }
  void TellOwnTopics() {
    const std::optional<std::int64_t> corrected =
        own_.DueReport(OwnRetained::Clock::now());
    if (!corrected && own_.Duplicate() == shown_.duplicateId) return;
    BrokerStatus s;
    {
      std::lock_guard lock(owner_.mutex_);
      if (corrected) owner_.status_.corrected = *corrected;
      owner_.status_.duplicateId = own_.Duplicate();
      s = owner_.status_;
    }
    shown_ = s;
    emit owner_.statusChanged(s);
  }

  static void OnPublish(mosquitto*, void* self, int mid) {
    static_cast<PublisherWorker*>(self)->Acknowledged(mid);
  }
  void Acknowledged(int mid) {
    if (mid == offlineMid_) offlineAcked_ = true;
    if (inflight_.erase(mid) > 0) {
      Pump();
      return;
    }
    if (drained_ != nullptr && Drained()) drained_->quit();
  }

  static void OnLog(mosquitto*, void* self, int level, const char* text) {
    if (level == MOSQ_LOG_ERR && text != nullptr)
      static_cast<PublisherWorker*>(self)->lastError_ = text;
  }

  bool Drained() {
    std::lock_guard lock(owner_.mutex_);
    return owner_.queue_.empty() && inflight_.empty() &&
           (offlineMid_ < 0 || offlineAcked_);
  }

  void SendRetained(const QString& topic, const QByteArray& payload) {
    const QByteArray t = topic.toUtf8();
    if (mosquitto_publish(mosq_, nullptr, t.constData(), int(payload.size()),
                          payload.constData(), kQos, true) == MOSQ_ERR_SUCCESS)
      own_.Sent(t, payload);
  }

  // Everything recorded that the broker has not had yet, while connected:
  // the states that changed, then events up to the window.
  void Pump() {
    if (!connected_ || mosq_ == nullptr) {
      std::lock_guard lock(owner_.mutex_);
      owner_.workerLooks_ = true;  // at the next connection
      return;
    }
    std::optional<LineStatus> line;
    std::vector<InputStatus> inputs;
    std::optional<Dump> dump;
    std::vector<Publisher::Pending> events;
    std::int64_t leftOut = 0;
    {
      std::lock_guard lock(owner_.mutex_);
      if (owner_.linePending_) line = owner_.line_;
      owner_.linePending_ = false;
      for (int i = 0; i < i18n::kInputCount; ++i)
        if (owner_.inputPending_[i]) {
          inputs.push_back(owner_.inputs_[i]);
          owner_.inputPending_[i] = false;
        }
      if (owner_.dumpPending_) dump = owner_.dump_;
      owner_.dumpPending_ = false;
      while (inflight_.size() + events.size() < options_.inflightWindow &&
             !owner_.queue_.empty()) {
        events.push_back(std::move(owner_.queue_.front()));
        owner_.queue_.pop_front();
      }
      // Events still waiting go out as acknowledgements free the window.
      owner_.workerLooks_ = !owner_.queue_.empty();
      if (owner_.queue_.empty() && owner_.toAnnounce_ > 0) {
        leftOut = owner_.toAnnounce_;
        owner_.toAnnounce_ = 0;
      }
    }
    if (line) SendRetained(topics_.line(), LinePayload(*line));
    for (const InputStatus& input : inputs) {
      SendRetained(topics_.input(input.input), InputPayload(input));
      if (config_.homeAssistant && discoverySent_)
        SendDiscovery(input.input, input.name);
    }
    if (config_.homeAssistant && !discoverySent_) {
      std::array<std::string, i18n::kInputCount> names;
      {
        std::lock_guard lock(owner_.mutex_);
        for (int i = 0; i < i18n::kInputCount; ++i)
          names[i] = owner_.inputs_[i].name;
      }
      for (int n = 1; n <= i18n::kInputCount; ++n)
        SendDiscovery(n, names[n - 1]);
      discoverySent_ = true;
    }
    if (dump) SendRetained(topics_.dump(), DumpPayload(*dump));
    const QByteArray eventTopic = topics_.event().toUtf8();
    for (Publisher::Pending& e : events) {
      if (e.payload.isEmpty())
        e.payload = EventPayload(e.event, owner_.run_, e.seq);
      int mid = 0;
      const int rc = mosquitto_publish(mosq_, &mid, eventTopic.constData(),
                                       int(e.payload.size()),
                                       e.payload.constData(), kQos, false);
      if (rc != MOSQ_ERR_SUCCESS) {
        // Back where it was; the loop notices the broken connection.
        std::lock_guard lock(owner_.mutex_);
        owner_.queue_.push_front(std::move(e));
        continue;
      }
      inflight_.emplace(mid, std::move(e));
    }
    UpdateQueued();
    if (leftOut > 0) emit owner_.eventsLeftOut(leftOut);
    if (mosq_ != nullptr) Watch();
    if (drained_ != nullptr && Drained()) drained_->quit();
  }

  void SendDiscovery(int n, const std::string& name) {
    SendRetained(topics_.discovery(n),
                 DiscoveryPayload(topics_, config_.station, n, name));
  }

  // --- Status -------------------------------------------------------------

  void SetStatus(BrokerStatus::State state, const std::string& reason) {
    BrokerStatus s;
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.status_.state = state;
      owner_.status_.reason = reason;
      owner_.status_.queued =
          std::int64_t(owner_.queue_.size() + inflight_.size());
      s = owner_.status_;
    }
    if (s != shown_) {
      shown_ = s;
      emit owner_.statusChanged(s);
    }
  }
  void UpdateQueued() {
    std::lock_guard lock(owner_.mutex_);
    owner_.status_.queued =
        std::int64_t(owner_.queue_.size() + inflight_.size());
  }

 private:
  Publisher& owner_;
  const Config config_;
  const PublisherOptions options_;
  const Topics topics_;
  mosquitto* mosq_ = nullptr;
  QSocketNotifier* read_ = nullptr;
  QSocketNotifier* write_ = nullptr;
  QTimer* tick_ = nullptr;
  QTimer* retry_ = nullptr;
  QElapsedTimer connectDeadline_;
  std::chrono::milliseconds retryDelay_;
  bool connected_ = false;
  bool stopping_ = false;
  bool discoverySent_ = false;
  std::string refusal_;
  std::string lastError_;
  std::map<int, Publisher::Pending> inflight_;
  int offlineMid_ = -1;
  bool offlineAcked_ = false;
  QEventLoop* drained_ = nullptr;
  BrokerStatus shown_;
  OwnRetained own_{topics_, options_.ownRetained};
};

Publisher::Publisher(Config config, PublisherOptions options, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      options_(options),
      run_(NewRun()) {
  qRegisterMetaType<mqtt::BrokerStatus>();
  status_.broker = config_.brokerName();
  for (int i = 0; i < i18n::kInputCount; ++i) inputs_[i].input = i + 1;
  thread_.setObjectName(QStringLiteral("mqtt publisher"));
}

Publisher::~Publisher() { Stop(); }

std::vector<Problem> Publisher::Start() {
  if (worker_ != nullptr) return {};
  std::vector<Problem> problems = Validate(config_);
  if (!problems.empty()) {
    BrokerStatus s;
    {
      std::lock_guard lock(mutex_);
      status_.state = BrokerStatus::kRefused;
      status_.reason = ProblemText(i18n::lgEnglish, problems.front());
      s = status_;
    }
    emit statusChanged(s);
    return problems;
  }
  worker_ = new PublisherWorker(*this);
  worker_->moveToThread(&thread_);
  thread_.start();
  QMetaObject::invokeMethod(
      worker_, [w = worker_] { w->Begin(); }, Qt::QueuedConnection);
  return {};
}

void Publisher::Stop() {
  if (worker_ == nullptr) return;
  QMetaObject::invokeMethod(
      worker_, [w = worker_] { w->Shutdown(); }, Qt::QueuedConnection);
  thread_.wait();
  delete worker_;
  worker_ = nullptr;
}

void Publisher::WakeForEvent() {
  if (!workerLooks_) Wake();
}

void Publisher::Wake() {
  if (worker_ == nullptr || wakePosted_) return;
  wakePosted_ = true;
  QMetaObject::invokeMethod(
      worker_, [w = worker_] { w->Woken(); }, Qt::QueuedConnection);
}

void Publisher::SetLine(const LineStatus& line) {
  std::lock_guard lock(mutex_);
  if (line == line_) return;
  line_ = line;
  linePending_ = true;
  Wake();
}

void Publisher::SetInput(const InputStatus& input) {
  if (input.input < 1 || input.input > i18n::kInputCount) return;
  const int i = input.input - 1;
  std::lock_guard lock(mutex_);
  if (inputKnown_[i] && inputs_[i] == input) return;
  inputs_[i] = input;
  inputKnown_[i] = true;
  inputPending_[i] = true;
  Wake();
}

void Publisher::SetDump(const Dump& dump) {
  std::lock_guard lock(mutex_);
  dump_ = dump;
  haveDump_ = true;
  dumpPending_ = true;
  Wake();
}

void Publisher::Publish(const LogEvent& event) { Publish(LogEvent(event)); }

void Publisher::Publish(LogEvent&& event) {
  std::lock_guard lock(mutex_);
  if (queue_.size() >= options_.queueCapacity) {
    // Its number stays unused, so the gap shows in the sequence too.
    ++nextSeq_;
    ++leftOut_;
    ++status_.leftOut;
    return;
  }
  if (leftOut_ > 0) {
    // The gap is announced where it is, ahead of the first event after it.
    LogEvent gap;
    gap.kind = EventKind::kOverflow;
    gap.at = event.at;
    gap.language = event.language;
    gap.count = leftOut_;
    queue_.push_back({nextSeq_++, std::move(gap), {}});
    toAnnounce_ += leftOut_;
    leftOut_ = 0;
    status_.leftOut = 0;
  }
  queue_.push_back({nextSeq_++, std::move(event), {}});
  WakeForEvent();
}

BrokerStatus Publisher::Status() const {
  std::lock_guard lock(mutex_);
  BrokerStatus s = status_;
  if (s.queued < std::int64_t(queue_.size()))
    s.queued = std::int64_t(queue_.size());
  return s;
}

}  // namespace mqtt
