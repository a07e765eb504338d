// A Mosquitto broker of the test's own, on a free port of the loopback
// address, its configuration and output in the test's temporary folder. It
// is ready once it says it is running: no test waits a fixed time for it.
// Tests check running() (with output() for the reason); the benchmark uses
// it too, so it needs no test framework.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

struct MosquittoBrokerOptions {
  std::string extra;        // more configuration lines (TLS, limits)
  bool persistent = false;  // keeps retained messages over Restart()
  bool anonymous = true;    // clients without an account may connect
};

class MosquittoBroker {
 public:
  using Options = MosquittoBrokerOptions;
  explicit MosquittoBroker(std::filesystem::path folder, Options options = {})
      : folder_(std::move(folder)), options_(std::move(options)) {
    // Another process may take the free port between the probe and the
    // broker's bind: then the broker ends at once and the next port is
    // tried.
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
      port_ = FreePort();
      if (port_ > 0) Start();
    }
  }
  MosquittoBroker(const MosquittoBroker&) = delete;
  MosquittoBroker& operator=(const MosquittoBroker&) = delete;
  ~MosquittoBroker() { Stop(); }

  // A port of the loopback address that was free a moment ago (for other
  // servers of a test too).
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0) {
      port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
  }

  int port() const { return port_; }
  bool running() const { return running_; }
  QString portText() const { return QString::number(port_); }

  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // SIGTERM: a persistent broker writes its retained messages first.
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
    running_ = false;
  }
  // On the same port, as a broker restarted by its service manager.
  void Restart() {
    Stop();
    Start();
  }

  // What it logged, for a failing test's message.
  const std::string& output() const { return output_; }

  // Waits until its log, from now on, holds `text` (a client connecting,
  // a handshake refused); false when it did not come within `ms`.
  bool WaitForLog(const std::string& text, int ms = 10000) {
    const std::size_t from = output_.size();
    QDeadlineTimer deadline(ms);
    while (output_.find(text, from) == std::string::npos) {
      if (process_.state() != QProcess::Running ||
          !process_.waitForReadyRead(
              static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
      output_ += process_.readAll().toStdString();
    }
    return true;
  }

 private:
  void Start() {
    const std::filesystem::path config = folder_ / "mosquitto.conf";
    {
      std::ofstream out(config, std::ios::trunc);
      out << "listener " << port_ << " 127.0.0.1\n"
          << "allow_anonymous " << (options_.anonymous ? "true" : "false")
          << "\n"
          << "persistence " << (options_.persistent ? "true" : "false") << "\n"
          << "persistence_location " << folder_.string() << "/\n"
          << "log_dest stderr\n"  // unbuffered, unlike a piped stdout
          // Started by root, it would run as the user "mosquitto", who
          // cannot read the test's folder (keys, persistence).
          << (::geteuid() == 0 ? "user root\n" : "")

          << "log_type error\nlog_type warning\nlog_type notice\n"
          << "log_type information\n"
          << options_.extra << "\n";
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(
        QStringLiteral("/usr/sbin/mosquitto"),
        {QStringLiteral("-c"), QString::fromStdString(config.string())});
    if (!process_.waitForStarted(10000)) return;
    // "mosquitto version ... running" comes once every listener is open.
    while (process_.state() == QProcess::Running) {
      while (process_.canReadLine()) {
        const QByteArray line = process_.readLine();
        output_ += line.toStdString();
        if (line.contains(" running")) {
          running_ = true;
          return;
        }
      }
      if (!process_.waitForReadyRead(10000)) break;
    }
    output_ += process_.readAll().toStdString();
    process_.kill();
    process_.waitForFinished(10000);
  }

  std::filesystem::path folder_;
  Options options_;
  QProcess process_;
  int port_ = -1;
  bool running_ = false;
  std::string output_;
};
