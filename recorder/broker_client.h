// The recorder's client of the broker: one libmosquitto client on a thread
// of its own, in a persistent session (a fixed client id, clean session
// off), so that events published while the recorder is away wait for it at
// the broker. Events are subscribed at QoS 1; the retained states at QoS 0,
// which a broker on its default settings delivers in full, where QoS 1
// would stop at its queue's limit. What arrives is handed to the thread
// that made the client, in order, in batches; what waits is bounded.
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

namespace recorder {

struct BrokerLogin {
  QString host = QStringLiteral("localhost");
  int port = 1883;
  QString clientId;
  QString caFile;
  QString certFile;
  QString keyFile;
  QString user;
  std::optional<QByteArray> password;
};

struct Message {
  QByteArray topic;
  QByteArray payload;     // empty when tooLarge
  bool tooLarge = false;  // over the limit: not kept, only counted
};

class BrokerClient : public QObject {
  Q_OBJECT

 public:
  struct Bounds {
    std::size_t payloadBytes = mqtt::kMostMessageBytes;
    std::size_t waitingMessages = 100'000;
    std::size_t waitingBytes = 16 * 1024 * 1024;
  };

  BrokerClient(BrokerLogin login, QString prefix, Bounds bounds,
               QObject* parent = nullptr);
  ~BrokerClient() override;

  // False (with Problem()) when the client could not be set up.
  bool Start();
  void Stop();
  QString Problem() const { return problem_; }
  bool Connected() const { return connected_; }

  // Publishes at QoS 1 (never retained); queued by libmosquitto while the
  // broker is away.
  void Publish(const QByteArray& topic, const QByteArray& payload);

  // Messages dropped because too many waited for this thread.
  std::uint64_t Overflowed() const { return overflowed_; }
  std::size_t Waiting() const;

 signals:
  void Received(const std::vector<recorder::Message>& batch);
  // Connected, or lost with the reason.
  void ConnectionChanged(bool connected, const QString& detail);

 private:
  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnDisconnect(mosquitto*, void* self, int rc);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* m);
  static void OnLog(mosquitto*, void* self, int level, const char* text);
  void Take(const mosquitto_message& m);
  void Deliver();
  void PostConnection(bool connected, const QString& detail);

  BrokerLogin login_;
  QByteArray prefix_;
  Bounds bounds_;
  mosquitto* client_ = nullptr;
  QString problem_;
  bool connected_ = false;

  mutable std::mutex mutex_;
  std::vector<Message> waiting_;
  std::size_t waitingBytes_ = 0;
  bool deliveryPosted_ = false;
  std::atomic<std::uint64_t> overflowed_{0};
};

}  // namespace recorder
