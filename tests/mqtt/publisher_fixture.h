// A publisher to a broker of the test's own, and what it says of its
// connection, awaited as it changes.
#pragma once

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "mqtt/publisher.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_sub.h"
#include "tests/support/temp_folder.h"

// Every status the publisher reported, from its own thread.
class StatusLog {
 public:
  explicit StatusLog(mqtt::Publisher& publisher) : publisher_(publisher) {
    QObject::connect(
        &publisher, &mqtt::Publisher::statusChanged, &publisher,
        [this](const mqtt::BrokerStatus& s) {
          std::lock_guard lock(mutex_);
          seen_.push_back(s);
          changed_.notify_all();
        },
        Qt::DirectConnection);
  }
  // The publisher reports from its thread until it stops.
  ~StatusLog() { publisher_.Stop(); }
  StatusLog(const StatusLog&) = delete;
  StatusLog& operator=(const StatusLog&) = delete;

  // Until a status in `state` has been reported (at any time so far).
  bool WaitFor(mqtt::BrokerStatus::State state, int ms = 20000,
               std::size_t after = 0) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (std::size_t i = after; i < seen_.size(); ++i)
        if (seen_[i].state == state) return true;
      return false;
    });
  }
  // Until a status that `holds` has been reported.
  bool WaitFor(const std::function<bool(const mqtt::BrokerStatus&)>& holds,
               int ms = 20000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
      for (const mqtt::BrokerStatus& s : seen_)
        if (holds(s)) return true;
      return false;
    });
  }
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }
  mqtt::BrokerStatus last() const {
    std::lock_guard lock(mutex_);
    return seen_.empty() ? mqtt::BrokerStatus{} : seen_.back();
  }
  // The latest status reported in `state`.
  mqtt::BrokerStatus lastIn(mqtt::BrokerStatus::State state) const {
    std::lock_guard lock(mutex_);
    for (auto s = seen_.rbegin(); s != seen_.rend(); ++s)
      if (s->state == state) return *s;
    return {};
  }
  std::vector<mqtt::BrokerStatus> all() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mqtt::Publisher& publisher_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<mqtt::BrokerStatus> seen_;
};

inline mqtt::Config ConfigFor(int port, const QString& station = "st-1") {
  mqtt::Config c;
  c.enabled = true;
  c.host = QStringLiteral("127.0.0.1");
  c.port = port;
  c.prefix = QStringLiteral("relay-monitor");
  c.station = station;
  return c;
}

// Quick retries, so that a test does not wait for a real plant's backoff.
inline mqtt::PublisherOptions QuickOptions() {
  mqtt::PublisherOptions o;
  o.firstRetry = std::chrono::milliseconds(50);
  o.lastRetry = std::chrono::milliseconds(400);
  o.connectTimeout = std::chrono::milliseconds(5000);
  o.keepAliveSeconds = 5;
  return o;
}

inline QJsonObject Json(const QByteArray& payload) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError)
      << payload.left(300).toStdString();
  return doc.object();
}

inline mqtt::LogEvent ChangeEvent(int input, int state, std::string name) {
  mqtt::LogEvent e;
  e.kind = mqtt::EventKind::kChange;
  e.at = QDateTime::currentDateTime();
  e.input = input;
  e.state = state;
  e.name = name;
  e.text =
      name + (state ? "  Connect." : "  Disconnect.") + "  31.12.2026 14:05:09";
  e.language = i18n::lgEnglish;
  return e;
}
