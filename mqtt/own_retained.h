// A station keeps its own retained topics true: it reads back its status,
// line and input topics, and what differs from its own value there (a forged
// "offline", a stale "lost", a renamed input, a delete) is published again
// at once; every retained state is published again every ten minutes
// anyway. It never takes a state from the broker, it only corrects it.
//
// Two stations configured with one id would correct each other for ever:
// values contradicted again and again with valid payloads, as they came,
// mean another station publishes under this id. The station then says so
// and stops correcting until it is restarted.
//
// This is the logic alone, on the publisher's thread; the publisher
// subscribes, tells what it sends and receives, and publishes what this
// asks for.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "mqtt/topics.h"

namespace mqtt {

struct OwnRetainedOptions {
  std::chrono::milliseconds reassertEvery{std::chrono::minutes(10)};
  // Corrections are told (counted, into the status and so the log) at most
  // this often.
  std::chrono::milliseconds reportEvery{std::chrono::minutes(1)};
  // This many valid contradictions as they came, within `duplicateWithin`:
  // another station has this id.
  int duplicateAfter = 5;
  std::chrono::milliseconds duplicateWithin{std::chrono::minutes(2)};
};

class OwnRetained {
 public:
  using Clock = std::chrono::steady_clock;

  OwnRetained(const Topics& topics, OwnRetainedOptions options = {});

  // What the station subscribes to: its status, line and inputs.
  std::vector<QByteArray> Subscriptions() const;
  // One of those topics.
  bool Owns(QByteArrayView topic) const;

  // A new connection, before anything is sent on it.
  void Connected(Clock::time_point now);
  // The subscriptions were asked for: what the station publishes from now
  // on comes back to it, in order.
  void Subscribed();
  // The station published `payload`, retained, on `topic`.
  void Sent(QByteArrayView topic, const QByteArray& payload);

  // A message on one of its topics; `retained`: sent by the broker at the
  // subscription (what it kept), not as it was published. `ours`: what
  // the station stands by there (none: nothing yet, it corrects nothing).
  // True: publish `ours` there again, now.
  bool Take(QByteArrayView topic, const QByteArray& payload, bool retained,
            const std::optional<QByteArray>& ours, Clock::time_point now);

  // Every state again, once every reassertEvery (none while a duplicate
  // id stops the corrections).
  bool ReassertDue(Clock::time_point now);

  // The corrections made since the start, when they are to be told now: at
  // most once every reportEvery, and only when the count changed.
  std::optional<std::int64_t> DueReport(Clock::time_point now);
  std::int64_t Corrected() const { return corrected_; }
  bool Duplicate() const { return duplicate_; }

 private:
  Topics topics_;
  OwnRetainedOptions options_;
  QByteArray status_, line_, inputPrefix_;
  bool subscribed_ = false;
  // Per topic, what the station sent and has not heard back yet.
  std::map<QByteArray, std::deque<QByteArray>> echoes_;
  std::deque<Clock::time_point> contradictions_;
  std::int64_t corrected_ = 0;
  std::int64_t told_ = 0;
  std::optional<Clock::time_point> lastReport_;
  Clock::time_point lastAssert_{};
  bool duplicate_ = false;
};

}  // namespace mqtt
