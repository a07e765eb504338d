// A station as the recorder sees it on the broker: it publishes its events
// at QoS 1 under one run, keeps every one of them, and answers a replay
// request on <prefix>/<station>/replay by publishing the events asked for
// again, with their original payloads. Its status is retained, "offline"
// as its last will. libmosquitto on a thread of its own.
#pragma once

#include <mosquitto.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Plays the sending side of the protocol, so that tests can lose events and watch them being
// fetched again. Event() builds a payload, stores it in outbox_ and may publish it; a later replay
// request reaches OnMessage, which sends the stored bytes once more. The callbacks run on
// libmosquitto's thread while the test calls the public methods from its own, so outbox_ is
// guarded by mutex_ and the flag and counter are atomic. Call WaitConnected() before relying on
// replays, because the constructor only starts the connection.
class OutboxStation {
 public:
  OutboxStation(int port, std::string prefix, std::string station,
                std::string run)
      : prefix_(std::move(prefix)),
        station_(std::move(station)),
        run_(std::move(run)) {
    mosquitto_lib_init();
    // A null client id asks the library for a random one, which it allows only with a clean
    // session, the `true` here. `this` comes back as `self` in the callbacks.
    client_ = mosquitto_new(nullptr, true, this);
    const std::string will = Topic("status");
    // The will travels in the connect packet, so it has to be set before connecting. 7 is the
    // length of "offline", followed by QoS 1 and the retain flag.
    mosquitto_will_set(client_, will.c_str(), 7, "offline", 1, true);
    // Both callbacks are in place before the thread starts, so the first connect cannot slip past
    // them.
    mosquitto_connect_callback_set(client_, &OutboxStation::OnConnect);
    mosquitto_message_callback_set(client_, &OutboxStation::OnMessage);
    mosquitto_reconnect_delay_set(client_, 1, 2, false);
    mosquitto_loop_start(client_);
    mosquitto_connect_async(client_, "127.0.0.1", port, 10);
  }
  // The client holds a pointer to this object and is destroyed with it, so a copy would share
  // both.
  OutboxStation(const OutboxStation&) = delete;
  OutboxStation& operator=(const OutboxStation&) = delete;
  ~OutboxStation() {
    // The order matters: the disconnect lets the network loop end, loop_stop without force waits
    // for that thread, and only then may the client be freed. After a clean disconnect the broker
    // drops the will, so "offline" stands for a lost connection.
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
  }

  bool WaitConnected(int ms = 10000) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!subscribed_) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // The event `seq` into the outbox, published unless `publish` is false
  // (a message the broker never passed on).
  void Event(std::int64_t seq, bool publish = true) {
    QJsonObject o;
    o[u"id"] = QString::fromStdString(run_) + u':' + QString::number(seq);
    o[u"seq"] = qint64(seq);
    o[u"kind"] = QStringLiteral("change");
    o[u"time"] = QDateTime::currentDateTime().toOffsetFromUtc(7200).toString(
        Qt::ISODateWithMs);
    // Inputs run from 1 to 16 and wrap: seq 15 gives 16, seq 16 gives 1.
    const int input = int(seq % 16) + 1;
    o[u"text"] = QStringLiteral("%1 in%2  Замкнут.  line %3")
                     .arg(QString::fromStdString(station_))
                     .arg(input)
                     .arg(seq);
    o[u"language"] = QStringLiteral("ru");
    o[u"input"] = input;
    o[u"state"] = int(seq % 2);
    o[u"name"] = QStringLiteral("in%1").arg(input);
    const QByteArray payload = QJsonDocument(o).toJson(QJsonDocument::Compact);
    {
      // Stored before it is sent, so a replay request arriving right after the publish already
      // finds it. The lock ends before Send().
      std::lock_guard lock(mutex_);
      outbox_[seq] = {o[u"text"].toString().toStdString(), payload};
    }
    if (publish) Send(payload);
  }

  // What the outbox holds: seq -> the event's text.
  std::map<std::int64_t, std::string> Texts() const {
    std::lock_guard lock(mutex_);
    std::map<std::int64_t, std::string> texts;
    for (const auto& [seq, e] : outbox_) texts[seq] = e.text;
    return texts;
  }
  int replays() const { return replays_; }
  const std::string& run() const { return run_; }
  const std::string& station() const { return station_; }

 private:
  struct Held {
    std::string text;
    QByteArray payload;
  };

  std::string Topic(const char* what) const {
    return prefix_ + "/" + station_ + "/" + what;
  }
  void Send(const QByteArray& payload) {
    const std::string topic = Topic("event");
    // QoS 1 and not retained: a late subscriber gets old events through a replay, not from the
    // broker.
    mosquitto_publish(client_, nullptr, topic.c_str(), int(payload.size()),
                      payload.constData(), 1, false);
  }

  static void OnConnect(mosquitto* m, void* self, int rc) {
    auto* me = static_cast<OutboxStation*>(self);
    if (rc != 0) return;
    const std::string replay = me->Topic("replay");
    const std::string status = me->Topic("status");
    // Runs after each successful connect, because a clean session loses its subscriptions when the
    // connection drops.
    mosquitto_subscribe(m, nullptr, replay.c_str(), 1);
    mosquitto_publish(m, nullptr, status.c_str(), 6, "online", 1, true);
    me->subscribed_ = true;
  }
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* msg) {
    auto* me = static_cast<OutboxStation*>(self);
    // No topic check is needed, as replay is the one topic subscribed. A payload that is not a
    // JSON object reads as an empty one, which asks for the whole outbox.
    const QJsonObject o =
        QJsonDocument::fromJson(
            QByteArray(static_cast<const char*>(msg->payload), msg->payloadlen))
            .object();
    // A request for another run is dropped and not counted in replays(); one that names no run is
    // answered.
    if (o.contains(u"run") &&
        o.value(u"run").toString().toStdString() != me->run_)
      return;
    const std::int64_t from =
        o.contains(u"from") ? std::int64_t(o.value(u"from").toDouble()) : 1;
    const std::int64_t to =
        o.contains(u"to") ? std::int64_t(o.value(u"to").toDouble()) : INT64_MAX;
    std::vector<QByteArray> again;
    {
      std::lock_guard lock(me->mutex_);
      // Both ends are included: from 5 to 7 sends 5, 6 and 7 in ascending order, and numbers the
      // outbox lacks are skipped.
      for (auto it = me->outbox_.lower_bound(from);
           it != me->outbox_.end() && it->first <= to; ++it)
        again.push_back(it->second.payload);
    }
    // Counted before the events go out, so a higher replays() does not mean they have arrived.
    ++me->replays_;
    for (const QByteArray& p : again) me->Send(p);
  }

  std::string prefix_, station_, run_;
  mosquitto* client_ = nullptr;
  std::atomic<bool> subscribed_{false};
  std::atomic<int> replays_{0};
  mutable std::mutex mutex_;
  std::map<std::int64_t, Held> outbox_;
};
