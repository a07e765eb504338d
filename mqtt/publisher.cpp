#include "mqtt/publisher.h"

#include <mosquitto.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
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
// Home Assistant's birth and last will.
constexpr char kHomeAssistantStatus[] = "homeassistant/status";
constexpr char kNoAnswer[] = "the broker does not answer";
// How often the connection is looked after without traffic: keep-alive,
// retries, a TCP connect that completes without a readable socket.
constexpr int kTickMs = 50;

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

// A replay request, {"run":"...","from":n,"to":n}, each field optional;
// nullopt when it is not one.
std::optional<OutboxRange> ReadReplay(const QByteArray& payload) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    return std::nullopt;
  const QJsonObject o = doc.object();
  OutboxRange range;
  if (const QJsonValue run = o.value(u"run"); !run.isUndefined()) {
    if (!run.isString() || run.toString().isEmpty()) return std::nullopt;
    range.run = run.toString();
  }
  const auto seq = [&](const char* name, std::optional<std::int64_t>& out) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isUndefined()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // Whole numbers only, within what a double holds exactly.
    if (d < 0 || d > 9.0e15 || d != double(std::int64_t(d))) return false;
    out = std::int64_t(d);
    return true;
  };
  if (!seq("from", range.from) || !seq("to", range.to)) return std::nullopt;
  if (range.from && range.to && *range.from > *range.to) return std::nullopt;
  return range;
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
        eventTopic_(topics_.event().toUtf8()),
        replayTopic_(topics_.replay().toUtf8()),
        outbox_(options_.outboxFile, topics_.event(), options_.outbox),
        retryDelay_(options_.firstRetry) {}

  ~PublisherWorker() override { DropClient(); }

  void Begin() {
    InitLibrary();
    // What an earlier process left unacknowledged goes out first, as it was.
    if (!outbox_.Open() && !outbox_.Problem().empty())
      qWarning("%s", outbox_.Problem().c_str());
    for (OutboxEvent& e : outbox_.Unacknowledged())
      pending_.push_back(std::move(e));
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.held_ += std::int64_t(pending_.size());
    }
    tick_ = new QTimer(this);
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this,
            [this] { Service(Activity::kTick); });
    batchTimer_ = new QTimer(this);
    batchTimer_->setSingleShot(true);
    batchTimer_->setInterval(1);
    connect(batchTimer_, &QTimer::timeout, this, [this] { Woken(); });
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] { Attempt(); });
    Attempt();
  }

  // New events or states were recorded.
  // A burst takes few wake-ups: after a pass that took events the flag
  // stays up and the worker looks again a millisecond later, taking what
  // came meanwhile as one batch; a pass that finds nothing new lowers it.
  // What the station recorded while the flag was up is looked at too.
  void Woken() {
    Pump();
    std::lock_guard lock(owner_.mutex_);
    bool more = tookEvents_ || !owner_.incoming_.empty();
    if (connected_) {
      more |= owner_.linePending_ || owner_.dumpPending_;
      for (const bool p : owner_.inputPending_) more |= p;
    }
    tookEvents_ = false;
    if (more && batchTimer_ != nullptr) {
      batchTimer_->start();
      return;
    }
    owner_.wakePosted_ = false;
  }

  void Shutdown() {
    stopping_ = true;
    retry_->stop();
    Store();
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
    RequeueInflight();
    DropClient();
    Store();
    FlushAcks();
    delete tick_;
    delete retry_;
    delete batchTimer_;
    batchTimer_ = nullptr;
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
    FlushAcks();
    if (pumpDue_ && mosq_ != nullptr && rc == MOSQ_ERR_SUCCESS) {
      pumpDue_ = false;
      Pump();
    }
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
    Pump();  // new events still go to the outbox while the broker is away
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

  // The events in flight go back to the front, in the outbox's order (the
  // map's is by mid, which wraps); replay answers in flight are dropped
  // with their requests.
  void RequeueInflight() {
    replays_.clear();
    if (inflight_.empty()) return;
    std::vector<OutboxEvent> back;
    for (auto& [mid, flight] : inflight_)
      if (!flight.replay) back.push_back(std::move(flight.event));
    std::sort(back.begin(), back.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    pending_.insert(pending_.begin(), std::make_move_iterator(back.begin()),
                    std::make_move_iterator(back.end()));
    inflight_.clear();
  }

  // The events the station published since the last look, into the outbox
  // in one transaction, then to the end of what waits to be sent.
  void Store() {
    {
      std::lock_guard lock(owner_.mutex_);
      if (owner_.incoming_.empty()) return;
      taken_.swap(owner_.incoming_);
    }
    tookEvents_ = true;
    batch_.clear();
    batch_.reserve(taken_.size());
    for (Publisher::Pending& p : taken_)
      batch_.push_back(
          {0, owner_.run_, p.seq, EventPayload(p.event, owner_.run_, p.seq)});
    taken_.clear();
    outbox_.Append(batch_);
    for (OutboxEvent& e : batch_) pending_.push_back(std::move(e));
    batch_.clear();
    if (++appends_ % 4096 == 0) outbox_.Prune();
  }

  void FlushAcks() {
    if (acked_.empty()) return;
    outbox_.Acknowledge(acked_);
    acked_.clear();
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
    mosquitto_subscribe(mosq_, nullptr, replayTopic_.constData(), kQos);
    own_.Connected(OwnRetained::Clock::now());
    {
      std::lock_guard lock(owner_.mutex_);
      owner_.linePending_ = true;
      owner_.dumpPending_ = owner_.haveDump_;
      for (int i = 0; i < i18n::kInputCount; ++i)
        owner_.inputPending_[i] = owner_.inputKnown_[i];
    }
    SendRetained(topics_.status(), kOnline);
    if (config_.homeAssistant)
      mosquitto_subscribe(mosq_, nullptr, kHomeAssistantStatus, kQos);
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
    if (topic == replayTopic_) return ReplayAsked(m);
    if (topic == kHomeAssistantStatus) {
      // Home Assistant came (back): it is told every input again.
      if (QByteArrayView(static_cast<const char*>(m.payload), m.payloadlen) ==
          kOnline) {
        discoverySent_ = false;
        Pump();
      }
      return;
    }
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
    if (const auto f = inflight_.find(mid); f != inflight_.end()) {
      if (!f->second.replay) {
        acked_.push_back(f->second.event.id);
        --owner_.held_;
      }
      inflight_.erase(f);
      pumpDue_ = true;  // once the library's pass is over, for all of them
      return;
    }
    if (drained_ != nullptr && Drained()) drained_->quit();
  }

  // A recorder asks for events again.
  void ReplayAsked(const mosquitto_message& m) {
    const std::optional<OutboxRange> range = ReadReplay(
        QByteArray(static_cast<const char*>(m.payload), m.payloadlen));
    if (!range) {
      std::lock_guard lock(owner_.mutex_);
      ++owner_.status_.badReplays;
      return;
    }
    replays_.push_back({*range, 0});
    Pump();
  }

  static void OnLog(mosquitto*, void* self, int level, const char* text) {
    if (level == MOSQ_LOG_ERR && text != nullptr)
      static_cast<PublisherWorker*>(self)->lastError_ = text;
  }

  bool Drained() {
    for (const auto& [mid, flight] : inflight_)
      if (!flight.replay) return false;
    std::lock_guard lock(owner_.mutex_);
    return owner_.incoming_.empty() && pending_.empty() &&
           (offlineMid_ < 0 || offlineAcked_);
  }

  void SendRetained(const QString& topic, const QByteArray& payload) {
    const QByteArray t = topic.toUtf8();
    if (mosquitto_publish(mosq_, nullptr, t.constData(), int(payload.size()),
                          payload.constData(), kQos, true) == MOSQ_ERR_SUCCESS)
      own_.Sent(t, payload);
  }

  // Everything recorded that the broker has not had yet: new events into
  // the outbox at once, and while connected the states that changed, then
  // events up to the window, then replay answers.
  void Pump() {
    Store();
    if (!connected_ || mosq_ == nullptr) {
      std::lock_guard lock(owner_.mutex_);
      owner_.workerLooks_ = false;  // each new event wakes the worker
      return;
    }
    std::optional<LineStatus> line;
    std::vector<InputStatus> inputs;
    std::optional<Dump> dump;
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
    }
    if (line) SendRetained(topics_.line(), LinePayload(*line));
    for (const InputStatus& input : inputs)
      SendRetained(topics_.input(input.input), InputPayload(input));
    // Home Assistant: every input once per start and after its birth
    // message; again only an input whose name changed.
    if (config_.homeAssistant) {
      std::array<std::string, i18n::kInputCount> names;
      {
        std::lock_guard lock(owner_.mutex_);
        names = owner_.names_;
      }
      for (int i = 0; i < i18n::kInputCount; ++i)
        if (!discoverySent_ || names[i] != discovered_[i]) {
          SendDiscovery(i + 1, names[i]);
          discovered_[i] = names[i];
        }
      discoverySent_ = true;
    }
    if (dump) SendRetained(topics_.dump(), DumpPayload(*dump));
    while (inflight_.size() < options_.inflightWindow && !pending_.empty() &&
           mosq_ != nullptr) {
      if (!Send(pending_.front(), false)) break;
      pending_.pop_front();
    }
    while (inflight_.size() < options_.inflightWindow && !replays_.empty() &&
           mosq_ != nullptr) {
      Replay& r = replays_.front();
      std::vector<OutboxEvent> rows = outbox_.Range(
          r.range, r.after, options_.inflightWindow - inflight_.size());
      if (rows.empty()) {
        replays_.pop_front();
        continue;
      }
      r.after = rows.back().id;
      for (OutboxEvent& e : rows)
        if (!Send(e, true)) break;
    }
    {
      std::lock_guard lock(owner_.mutex_);
      // With the window full the next acknowledgement looks anyway.
      owner_.workerLooks_ = inflight_.size() >= options_.inflightWindow;
      if (pending_.empty() && owner_.incoming_.empty() &&
          owner_.toAnnounce_ > 0) {
        leftOut = owner_.toAnnounce_;
        owner_.toAnnounce_ = 0;
      }
    }
    UpdateQueued();
    if (leftOut > 0) emit owner_.eventsLeftOut(leftOut);
    if (mosq_ != nullptr) Watch();
    if (drained_ != nullptr && Drained()) drained_->quit();
  }

  // One event to the library; false when it took none (the loop notices
  // the broken connection).
  bool Send(OutboxEvent& e, bool replay) {
    int mid = 0;
    const int rc = mosquitto_publish(mosq_, &mid, eventTopic_.constData(),
                                     int(e.payload.size()),
                                     e.payload.constData(), kQos, false);
    if (rc != MOSQ_ERR_SUCCESS) return false;
    inflight_.emplace(
        mid, Flight{replay ? OutboxEvent{e.id, {}, e.seq, {}} : std::move(e),
                    replay});
    return true;
  }

  void SendDiscovery(int n, const std::string& name) {
    SendRetained(topics_.discovery(n),
                 DiscoveryPayload(topics_, config_.station, n, name,
                                  config_.deviceClasses[n - 1]));
  }

  // --- Status -------------------------------------------------------------

  void SetStatus(BrokerStatus::State state, const std::string& reason) {
    BrokerStatus s;
    {
      std::lock_guard lock(owner_.mutex_);
      // Away since the first failure after the last connection.
      if (state == BrokerStatus::kAway && !owner_.status_.awaySince.isValid())
        owner_.status_.awaySince = QDateTime::currentDateTime();
      else if (state == BrokerStatus::kConnected)
        owner_.status_.awaySince = {};
      owner_.status_.state = state;
      owner_.status_.reason = reason;
      owner_.status_.queued = owner_.held_;
      s = owner_.status_;
    }
    if (s != shown_) {
      shown_ = s;
      emit owner_.statusChanged(s);
    }
  }
  void UpdateQueued() {
    std::lock_guard lock(owner_.mutex_);
    owner_.status_.queued = owner_.held_;
  }

 private:
  Publisher& owner_;
  const Config config_;
  const PublisherOptions options_;
  const Topics topics_;
  const QByteArray eventTopic_;
  const QByteArray replayTopic_;
  Outbox outbox_;
  std::vector<Publisher::Pending> taken_;  // kept for their capacity
  std::vector<OutboxEvent> batch_;
  std::deque<OutboxEvent> pending_;  // in the outbox, not sent yet
  std::vector<std::int64_t> acked_;  // to be marked in the outbox
  std::uint64_t appends_ = 0;
  bool pumpDue_ = false;     // acknowledgements came: the window has room
  bool tookEvents_ = false;  // since the last wake-up
  QTimer* batchTimer_ = nullptr;
  struct Flight {
    OutboxEvent event;  // a replay's without its payload
    bool replay;
  };
  struct Replay {
    OutboxRange range;
    std::int64_t after;  // the outbox id last sent
  };
  std::deque<Replay> replays_;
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
  std::array<std::string, i18n::kInputCount> discovered_;  // names sent
  std::string refusal_;
  std::string lastError_;
  std::map<int, Flight> inflight_;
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
  names_[i] = input.name;
  Wake();
}

void Publisher::SetNames(const std::array<std::string, i18n::kInputCount>& n) {
  std::lock_guard lock(mutex_);
  if (names_ == n) return;
  names_ = n;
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
  if (std::size_t(held_) >= options_.queueCapacity) {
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
    incoming_.push_back({nextSeq_++, std::move(gap)});
    ++held_;
    toAnnounce_ += leftOut_;
    leftOut_ = 0;
    status_.leftOut = 0;
  }
  incoming_.push_back({nextSeq_++, std::move(event)});
  ++held_;
  WakeForEvent();
}

BrokerStatus Publisher::Status() const {
  std::lock_guard lock(mutex_);
  BrokerStatus s = status_;
  s.queued = held_;
  return s;
}

}  // namespace mqtt
