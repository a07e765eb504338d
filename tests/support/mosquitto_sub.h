// A real subscriber for the broker tests: Mosquitto's own command-line
// client, each message with its topic, its retain flag and its payload in
// hexadecimal (so any bytes pass), awaited as they come.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

struct SubscribedMessage {
  QByteArray topic;
  QByteArray payload;
  bool retained = false;
};

struct MosquittoSubOptions {
  QByteArray topic = "#";
  // A session the broker keeps while the client is away (and, with a
  // persistent broker, over a restart): its QoS 1 messages wait for it.
  QString sessionId;
  QString caFile;  // TLS to the broker, as "localhost"
  QStringList extra;
};

class MosquittoSub {
 public:
  using Options = MosquittoSubOptions;
  MosquittoSub(int port, Options options)
      : port_(port), options_(std::move(options)) {
    Start();
  }
  MosquittoSub(int port, const QByteArray& topic)
      : MosquittoSub(port, WithTopic(topic)) {}
  static Options WithTopic(const QByteArray& topic) {
    Options o;
    o.topic = topic;
    return o;
  }
  MosquittoSub(const MosquittoSub&) = delete;
  MosquittoSub& operator=(const MosquittoSub&) = delete;
  ~MosquittoSub() { Stop(); }

  // Once the broker has acknowledged the subscription.
  bool subscribed() const { return subscribed_; }
  bool running() const { return process_.state() == QProcess::Running; }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
    Read();
  }
  // Comes back with the same session id: what waited for it arrives.
  void Restart() {
    Stop();
    partial_.clear();
    Start();
  }

  const std::vector<SubscribedMessage>& messages() const { return messages_; }
  std::vector<SubscribedMessage> On(const QByteArray& topic) const {
    std::vector<SubscribedMessage> found;
    for (const SubscribedMessage& m : messages_)
      if (m.topic == topic) found.push_back(m);
    return found;
  }

  // Reads messages as they come until `done` holds or `ms` pass.
  bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    Read();
    while (!done()) {
      if (deadline.hasExpired() || process_.state() != QProcess::Running)
        return done();
      process_.waitForReadyRead(
          int(std::max<qint64>(1, deadline.remainingTime())));
      Read();
    }
    return true;
  }
  // What has come so far, without waiting: for a test that runs its own
  // event loop meanwhile.
  void Poll() {
    process_.waitForReadyRead(0);
    Read();
  }
  // Until `count` messages have come on `topic`.
  bool WaitForCount(const QByteArray& topic, std::size_t count,
                    int ms = 20000) {
    return WaitFor([&] { return On(topic).size() >= count; }, ms);
  }

  std::string log() const { return log_; }

 private:
  void Start() {
    subscribed_ = false;
    QStringList args = {QStringLiteral("-h"),
                        options_.caFile.isEmpty() ? QStringLiteral("127.0.0.1")
                                                  : QStringLiteral("localhost"),
                        QStringLiteral("-p"),
                        QString::number(port_),
                        QStringLiteral("-q"),
                        QStringLiteral("1"),
                        QStringLiteral("-d"),  // says when it is subscribed
                        QStringLiteral("-t"),
                        QString::fromUtf8(options_.topic),
                        QStringLiteral("-F"),
                        QStringLiteral("MSG %r %t %x")};
    if (!options_.sessionId.isEmpty())
      args << QStringLiteral("-c") << QStringLiteral("-i")
           << options_.sessionId;
    if (!options_.caFile.isEmpty())
      args << QStringLiteral("--cafile") << options_.caFile;
    args << options_.extra;
    // Its errors apart, so that none can land inside a message's line.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // Its debug lines are not flushed on their own: line-buffered output.
    process_.start(
        QStringLiteral("stdbuf"),
        QStringList{QStringLiteral("-oL"), QStringLiteral("mosquitto_sub")} +
            args);
    if (!process_.waitForStarted(10000)) {
      ADD_FAILURE() << "mosquitto_sub did not start";
      return;
    }
    if (!WaitFor([this] { return subscribed_; }))
      ADD_FAILURE() << "mosquitto_sub did not subscribe: " << log_;
  }

  void Read() {
    log_ += process_.readAllStandardError().toStdString();
    while (process_.bytesAvailable() > 0) {
      partial_ += process_.readLine();
      // A line cut short when the client was stopped is not a message.
      if (!partial_.endsWith('\n')) continue;
      const QByteArray line = partial_.chopped(1);
      partial_.clear();
      if (line.startsWith("MSG ")) {
        // MSG <retain> <topic> <hex>; a topic holds no blank here.
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3) continue;
        if (parts.size() > 4 || (parts.size() == 4 && !IsHex(parts[3]))) {
          log_ += "cut line: " + line.toStdString() + "\n";
          continue;
        }
        SubscribedMessage m;
        m.retained = parts[1] == "1";
        m.topic = parts[2];
        m.payload =
            parts.size() > 3 ? QByteArray::fromHex(parts[3]) : QByteArray();
        messages_.push_back(std::move(m));
      } else {
        if (line.contains("received SUBACK")) subscribed_ = true;
        log_ += line.toStdString() + "\n";
      }
    }
  }

  static bool IsHex(const QByteArray& text) {
    if (text.size() % 2 != 0) return false;
    for (const char c : text)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
  }

  int port_;
  Options options_;
  QProcess process_;
  bool subscribed_ = false;
  std::vector<SubscribedMessage> messages_;
  QByteArray partial_;
  std::string log_;
};
