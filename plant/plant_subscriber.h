// Reads every station's messages from the broker: one libmosquitto client
// on a thread of its own, subscribed to `<prefix>/+/#`, handing what it
// receives to the thread that made it, in order, in batches. It writes
// nothing to the broker.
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

struct mosquitto;
struct mosquitto_message;

namespace plant {

// Where the broker is and how to log in; TLS when caFile is given, with
// the broker's certificate and name always verified.
struct BrokerLogin {
  QString host = QStringLiteral("localhost");
  int port = 1883;
  QString caFile;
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
  std::int64_t receivedNs = 0;  // steady clock, as the client thread took it
};

enum class BrokerState { kConnecting, kConnected, kDisconnected, kRefused };

class PlantSubscriber : public QObject {
  Q_OBJECT

 public:
  struct Bounds {
    std::size_t payloadBytes = 256 * 1024;
    std::size_t waitingMessages = 200'000;
    std::size_t waitingBytes = 64 * 1024 * 1024;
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

  BrokerState State() const { return state_; }
  QString Topic() const { return topic_; }
  // Messages dropped because the batch waiting was full.
  std::uint64_t Overflowed() const { return overflowed_; }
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

  mutable std::mutex mutex_;  // guards the three below
  std::vector<ReceivedMessage> waiting_;
  std::size_t waitingBytes_ = 0;
  bool deliveryPosted_ = false;
  std::atomic<std::uint64_t> overflowed_{0};
};

}  // namespace plant
