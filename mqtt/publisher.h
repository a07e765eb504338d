// A station's states and events to the plant's broker, over libmosquitto on a
// thread of its own. Every call below only records what it is given and
// returns: none waits for the network, the broker or its thread, so neither
// the reader nor the window is ever slowed by a broker that is slow, away or
// silent.
//
// Retained: status (online, the broker's last will offline, offline at a
// clean stop), line, input/<n>, dump, and Home Assistant's discovery when
// asked for; they are published when they change and again at every
// connection; the station reads them back and publishes again at once what
// differs there (own_retained.h). Events go out in order at QoS 1, each first
// written to the station's outbox (outbox.h) and marked there when the broker
// acknowledges it; the events an earlier process left unacknowledged go out
// first, with their own ids. Past queueCapacity events waiting, what does not
// fit is counted and announced once, as an "overflow" event in its place.
//
// A request on the station's replay topic, {"run":...,"from":seq,"to":seq}
// (each field optional), is answered with the events the outbox holds in
// that range, again on the event topic.
#pragma once

#include <QObject>
#include <QThread>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "mqtt/broker_status.h"
#include "mqtt/mqtt_config.h"
#include "mqtt/outbox.h"
#include "mqtt/own_retained.h"
#include "mqtt/station_events.h"
#include "mqtt/station_sink.h"

namespace mqtt {

struct PublisherOptions {
  // Events waiting for the broker's acknowledgement, at most.
  std::size_t queueCapacity = 1'000'000;
  std::size_t inflightWindow = 64;  // events sent, not yet acknowledged
  std::chrono::milliseconds firstRetry{1000};  // doubles after each failure
  std::chrono::milliseconds lastRetry{30'000};
  std::chrono::milliseconds connectTimeout{10'000};  // TCP, TLS and CONNACK
  // For the last events at a clean stop (those left stay in the outbox):
  // short, so a service ends well within its manager's stop timeout.
  std::chrono::milliseconds stopTimeout{1500};
  int keepAliveSeconds = 30;
  // The outbox's database; empty: one in memory, lost with the process.
  std::filesystem::path outboxFile;
  OutboxLimits outbox;
  // Its own retained topics read back and kept true (own_retained.h).
  OwnRetainedOptions ownRetained;
};

class PublisherWorker;

class Publisher : public QObject, public StationSink {
  Q_OBJECT

 public:
  explicit Publisher(Config config, PublisherOptions options = {},
                     QObject* parent = nullptr);
  ~Publisher() override;  // stops as Stop() does

  // Checks the configuration and starts the thread. Returns what is wrong
  // instead (and starts nothing) when the configuration cannot be used.
  std::vector<Problem> Start();
  // A clean stop: offline is published and the queued events are given
  // stopTimeout to reach the broker. Blocks for at most about that long.
  void Stop();

  void SetLine(const LineStatus& line) override;
  // Published when the state, the name or the time differs from the last.
  void SetInput(const InputStatus& input) override;
  void SetDump(const Dump& dump) override;
  // The relay names, for Home Assistant's entities before any report.
  void SetNames(
      const std::array<std::string, i18n::kInputCount>& names) override;
  void Publish(const LogEvent& event) override;
  void Publish(LogEvent&& event) override;

  BrokerStatus Status() const;
  const Config& config() const { return config_; }
  // Names this process's events: "id" is "<run>:<seq>".
  const QString& run() const { return run_; }

 signals:
  // From the publisher's thread; connect with a queued connection.
  void statusChanged(const mqtt::BrokerStatus& status);
  // Once after an episode of events left out, with their number.
  void eventsLeftOut(qint64 count);

 private:
  friend class PublisherWorker;

  Config config_;
  PublisherOptions options_;
  QString run_;
  QThread thread_;
  PublisherWorker* worker_ = nullptr;  // lives on thread_

  // Shared with the worker, under mutex_.
  struct Pending {
    std::int64_t seq;
    LogEvent event;
  };
  mutable std::mutex mutex_;
  std::vector<Pending> incoming_;  // not in the outbox yet
  // Events not acknowledged yet, incoming_'s too (counted down by the
  // worker without the lock).
  std::atomic<std::int64_t> held_ = 0;
  std::int64_t nextSeq_ = 1;
  std::int64_t leftOut_ = 0;     // in the current episode
  std::int64_t toAnnounce_ = 0;  // of episodes that ended, once sent
  bool linePending_ = true, dumpPending_ = false;
  LineStatus line_;
  std::array<InputStatus, i18n::kInputCount> inputs_{};
  std::array<bool, i18n::kInputCount> inputKnown_{}, inputPending_{};
  std::array<std::string, i18n::kInputCount> names_;
  Dump dump_;
  bool haveDump_ = false;
  BrokerStatus status_;
  bool wakePosted_ = false;
  // The worker looks at the new events by itself (at the next
  // acknowledgement): a new event needs no wake-up of its own.
  bool workerLooks_ = false;

  void Wake();          // with mutex_ held
  void WakeForEvent();  // the same, unless the worker looks anyway
};

}  // namespace mqtt
