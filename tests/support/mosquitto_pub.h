// Real publishers for the broker tests: Mosquitto's own command-line
// client, one message per call, or a station that stays connected with its
// last will and publishes each line it is given.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Publishes `payload` (read from standard input, so any size and any
// bytes) and returns once the broker has it.
inline bool MosquittoPub(int port, const QByteArray& topic,
                         const QByteArray& payload, bool retain = false,
                         int qos = 1) {
  QProcess pub;
  QStringList args = {
      QStringLiteral("-h"),  QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
      QString::number(port), QStringLiteral("-q"),        QString::number(qos),
      QStringLiteral("-t"),  QString::fromUtf8(topic),    QStringLiteral("-s")};
  if (retain) args << QStringLiteral("-r");
  if (payload.isEmpty()) {  // -s would send nothing at all
    args.removeLast();
    args << QStringLiteral("-n");
  }
  pub.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  pub.start(QStringLiteral("mosquitto_pub"), args);
  if (!pub.waitForStarted(10000)) return false;
  pub.write(payload);
  pub.closeWriteChannel();
  return pub.waitForFinished(30000) &&
         pub.exitStatus() == QProcess::NormalExit && pub.exitCode() == 0;
}

// A connected client with a retained last will on `willTopic`: each line
// written to it is published, retained, on `topic`. Killing it (SIGKILL)
// makes the broker publish the will.
class WillingPublisher {
 public:
  WillingPublisher(int port, const QByteArray& topic,
                   const QByteArray& willTopic, const QByteArray& will) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(
        QStringLiteral("mosquitto_pub"),
        {QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
         QStringLiteral("-p"), QString::number(port), QStringLiteral("-q"),
         QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("-t"),
         QString::fromUtf8(topic), QStringLiteral("-l"),
         QStringLiteral("--will-topic"), QString::fromUtf8(willTopic),
         QStringLiteral("--will-payload"), QString::fromUtf8(will),
         QStringLiteral("--will-qos"), QStringLiteral("1"),
         QStringLiteral("--will-retain")});
    started_ = process_.waitForStarted(10000);
  }
  WillingPublisher(const WillingPublisher&) = delete;
  WillingPublisher& operator=(const WillingPublisher&) = delete;
  ~WillingPublisher() { KillHard(); }

  bool started() const { return started_; }
  void Line(const QByteArray& line) {
    process_.write(line + '\n');
    process_.waitForBytesWritten(10000);
  }
  // kill -9: no clean disconnect, so the broker publishes the will.
  void KillHard() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
  }

 private:
  QProcess process_;
  bool started_ = false;
};
