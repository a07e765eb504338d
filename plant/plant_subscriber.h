// Reads every station's messages from the broker: one libmosquitto client
// on a thread of its own, subscribed to `<prefix>/+/#`, handing what it
// receives to the thread that made it, in order, in batches. The only
// thing it writes is what its user asks for: the operator's decisions on
// alarms.
//
// Anyone can publish there, so what waits for that thread is bounded: a
// message larger than the limit is passed on as its topic alone (to be
// counted), and while the batch waiting is full further messages are
// counted and dropped, never queued without end.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "mqtt/broker_input.h"

struct mosquitto;
struct mosquitto_message;

namespace plant {

// Where the broker is and how to log in; TLS when caFile is given or the
// system's authorities are asked for, with the broker's certificate and
// name always verified.
struct BrokerLogin {
  QString host = QStringLiteral("localhost");
  int port = 1883;
  QString caFile;
  bool tlsUseSystemStore = false;
  QString certFile;
  QString keyFile;
  QString user;
  std::optional<QByteArray> password;
};

struct ReceivedMessage {
  QByteArray topic;
  QByteArray payload;     // empty when tooLarge
  bool tooLarge = false;  // its payload was over the limit and not kept
  bool retained = false;
  int qos = 0;
  std::int64_t receivedNs = 0;  // steady clock, as the client thread took it
};

enum class BrokerState { kConnecting, kConnected, kDisconnected, kRefused };

class PlantSubscriber : public QObject {
  Q_OBJECT

 public:
  struct Bounds {
    std::size_t payloadBytes = mqtt::kMostMessageBytes;
    std::size_t waitingMessages = 200'000;
    std::size_t waitingBytes = 64 * 1024 * 1024;
    // After each connection the states are asked for again at these
    // moments (milliseconds after it): many stations reconnecting at once
    // (a broker restart) may have pushed live states past a view.
    std::vector<int> resubscribeMs = {3000, 10000};
  };

  PlantSubscriber(BrokerLogin login, QString prefix, Bounds bounds,
                  QObject* parent = nullptr);
  PlantSubscriber(BrokerLogin login, QString prefix, QObject* parent = nullptr)
      : PlantSubscriber(std::move(login), std::move(prefix), Bounds{}, parent) {
  }
  ~PlantSubscriber() override;

  // Starts the client thread and the connection, retried with backoff
  // while the broker is away. False (with Problem() set) when the client
  // could not be set up: a TLS file libmosquitto refuses, no memory.
  bool Start();
  void Stop();
  QString Problem() const { return problem_; }

  // Publishes one message at QoS 1; false when it could not be handed to
  // the client (not connected, too large).
  bool Publish(const QString& topic, const QByteArray& payload, bool retain);

  BrokerState State() const { return state_; }
  QString Topic() const { return topic_; }
  // Messages dropped because the batch waiting was full, and the topic of
  // the first of them.
  std::uint64_t Overflowed() const { return overflowed_; }
  QByteArray FirstOverflowed() const;
  // Messages received but not yet handed over: the backlog.
  std::size_t Waiting() const;

 signals:
  // On the thread that made the subscriber, in the order received.
  void Received(const std::vector<plant::ReceivedMessage>& batch);
  void StateChanged(plant::BrokerState state, const QString& detail);

 private:
  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnDisconnect(mosquitto*, void* self, int rc);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* m);
  static void OnLog(mosquitto*, void* self, int level, const char* text);
  int Subscribe(mosquitto* client);
  void Resubscribe();
  void Take(const mosquitto_message& m);
  void Deliver();
  void PostState(BrokerState state, const QString& detail);

  BrokerLogin login_;
  QString prefix_;
  QString topic_;
  Bounds bounds_;
  mosquitto* client_ = nullptr;
  QString problem_;
  BrokerState state_ = BrokerState::kDisconnected;
  std::uint64_t connections_ = 0;

  mutable std::mutex mutex_;  // guards the four below
  std::vector<ReceivedMessage> waiting_;
  std::size_t waitingBytes_ = 0;
  bool deliveryPosted_ = false;
  QByteArray firstOverflowed_;
  std::atomic<std::uint64_t> overflowed_{0};
};

}  // namespace plant
