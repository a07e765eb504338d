#include "mqtt/own_retained.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>

namespace mqtt {

namespace {

// An echo never heard back (a publish the library dropped with the
// connection) must not stand for ever.
constexpr std::size_t kMostEchoes = 32;

bool ValidStatus(const QByteArray& p) { return p == kOnline || p == kOffline; }

bool ValidLine(const QByteArray& p) {
  return p == kLineIdle || p == kLineOk || p == kLineLost ||
         p.startsWith(QByteArray(kLineLost) + ": ");
}

bool ValidInput(const QByteArray& p) {
  const QJsonDocument doc = QJsonDocument::fromJson(p);
  if (!doc.isObject()) return false;
  const QJsonValue state = doc.object().value(QStringLiteral("state"));
  return state.isDouble() && (state.toDouble() == 0 || state.toDouble() == 1);
}

}  // namespace

OwnRetained::OwnRetained(const Topics& topics, OwnRetainedOptions options)
    : topics_(topics),
      options_(options),
      status_(topics.status().toUtf8()),
      line_(topics.line().toUtf8()),
      inputPrefix_(topics.input(1).chopped(1).toUtf8()) {}

std::vector<QByteArray> OwnRetained::Subscriptions() const {
  return {status_, line_, inputPrefix_ + '+'};
}

bool OwnRetained::Owns(QByteArrayView topic) const {
  if (topic == status_ || topic == line_) return true;
  if (!topic.startsWith(inputPrefix_)) return false;
  const QByteArrayView n = topic.sliced(inputPrefix_.size());
  bool ok = false;
  const int input = n.toInt(&ok);
  return ok && input >= 1 && input <= 16 && QByteArray::number(input) == n;
}

void OwnRetained::Connected(Clock::time_point now) {
  subscribed_ = false;
  echoes_.clear();
  // Everything is published at a connection: that counts as asserted.
  lastAssert_ = now;
}

void OwnRetained::Subscribed() { subscribed_ = true; }

void OwnRetained::Sent(QByteArrayView topic, const QByteArray& payload) {
  if (!subscribed_ || !Owns(topic)) return;
  std::deque<QByteArray>& echo = echoes_[topic.toByteArray()];
  echo.push_back(payload);
  if (echo.size() > kMostEchoes) echo.pop_front();
}

bool OwnRetained::Take(QByteArrayView topic, const QByteArray& payload,
                       bool retained, const std::optional<QByteArray>& ours,
                       Clock::time_point now) {
  if (!Owns(topic)) return false;
  if (!retained) {
    // Its own publishes come back in order; one not heard back before a
    // later one was lost with its connection.
    const auto e = echoes_.find(topic.toByteArray());
    if (e != echoes_.end()) {
      std::deque<QByteArray>& echo = e->second;
      const auto mine = std::find(echo.begin(), echo.end(), payload);
      if (mine != echo.end()) {
        echo.erase(echo.begin(), mine + 1);
        return false;
      }
    }
  }
  if (!ours || payload == *ours || duplicate_) return false;

  ++corrected_;
  // A valid value published under its id as it happens, again and again:
  // another station with the same id, not a stale or a forged message.
  const bool valid = topic == status_ ? ValidStatus(payload)
                     : topic == line_ ? ValidLine(payload)
                                      : ValidInput(payload);
  if (valid && !retained) {
    contradictions_.push_back(now);
    while (!contradictions_.empty() &&
           now - contradictions_.front() > options_.duplicateWithin) {
      contradictions_.pop_front();
    }
    if (static_cast<int>(contradictions_.size()) >= options_.duplicateAfter) {
      duplicate_ = true;
      return false;
    }
  }
  return true;
}

bool OwnRetained::ReassertDue(Clock::time_point now) {
  if (duplicate_ || now - lastAssert_ < options_.reassertEvery) return false;
  lastAssert_ = now;
  return true;
}

std::optional<std::int64_t> OwnRetained::DueReport(Clock::time_point now) {
  if (corrected_ == told_) return std::nullopt;
  if (lastReport_ && now - *lastReport_ < options_.reportEvery) {
    return std::nullopt;
  }
  lastReport_ = now;
  told_ = corrected_;
  return corrected_;
}

}  // namespace mqtt
