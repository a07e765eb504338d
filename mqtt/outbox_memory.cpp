// The outbox of a build without SQLite: the same order and ranges, kept in
// memory only, so a process that ends loses what was not acknowledged.
#include <algorithm>
#include <deque>

#include "mqtt/outbox.h"

namespace mqtt {

// The deque is sorted by id: Append adds at the back with a rising nextId, and Prune removes
// without reordering. The binary search in Acknowledge depends on it.
struct Outbox::Db {
  struct Held {
    OutboxEvent event;
    Clock::time_point acked{};
    bool isAcked = false;
  };
  std::deque<Held> events;
  std::int64_t nextId = 1;
};

std::optional<OutboxTally> Outbox::Peek(const std::filesystem::path&,
                                        const QString&) {
  return std::nullopt;  // nothing on disk
}

Outbox::Outbox(std::filesystem::path file, QString topic, OutboxLimits limits)
    : file_(std::move(file)), topic_(std::move(topic)), limits_(limits) {}

Outbox::~Outbox() = default;

bool Outbox::OpenAt(const std::string&) {
  // Replaces the whole store, so events held before are gone and ids start at 1 again.
  db_ = std::make_unique<Db>();
  return true;
}

bool Outbox::Open(Clock::time_point) {
  OpenAt({});
  // With no file named, memory is what was asked for and Open succeeds. With one it returns false,
  // yet the store is ready for use in both cases.
  if (file_.empty()) return true;
  problem_ = "this build keeps the outbox in memory only";
  return false;
}

void Outbox::Failed(const std::string& what) { problem_ = what; }

std::int64_t Outbox::Count() {
  return db_ ? std::int64_t(db_->events.size()) : 0;
}

// Open must have run first, as db_ is used here without a check. The ids are written back into the
// caller's events.
void Outbox::Append(std::vector<OutboxEvent>& events, Clock::time_point) {
  for (OutboxEvent& e : events) {
    e.id = db_->nextId++;
    bytes_ += std::uint64_t(e.payload.size());
    db_->events.push_back({e, {}, false});
  }
}

std::vector<OutboxEvent> Outbox::Unacknowledged() {
  std::vector<OutboxEvent> out;
  for (const Db::Held& h : db_->events)
    if (!h.isAcked) out.push_back(h.event);
  return out;
}

void Outbox::Acknowledge(const std::vector<std::int64_t>& ids,
                         Clock::time_point now) {
  for (const std::int64_t id : ids) {
    const auto h = std::lower_bound(
        db_->events.begin(), db_->events.end(), id,
        [](const Db::Held& a, std::int64_t b) { return a.event.id < b; });
    // lower_bound gives the first id not below the one sought: with 4, 5 and 7 held, 6 lands on 7.
    // The equality test skips such an id.
    if (h != db_->events.end() && h->event.id == id) {
      h->isAcked = true;
      h->acked = now;
    }
  }
}

std::vector<OutboxEvent> Outbox::Range(const OutboxRange& range,
                                       std::int64_t after, std::size_t limit) {
  std::vector<OutboxEvent> out;
  for (const Db::Held& h : db_->events) {
    if (out.size() >= limit) break;
    const OutboxEvent& e = h.event;
    // The id bound is exclusive and the seq bounds are inclusive, so passing the last id received
    // as after continues where the previous call stopped.
    if (e.id <= after || (range.run && e.run != *range.run) ||
        (range.from && e.seq < *range.from) || (range.to && e.seq > *range.to))
      continue;
    out.push_back(e);
  }
  return out;
}

void Outbox::Prune(Clock::time_point now) {
  auto& events = db_->events;
  std::erase_if(events, [&](const Db::Held& h) {
    return h.isAcked && h.acked < now - limits_.keep;
  });
  // erase_if does not adjust the total, so it is summed afresh before the loop below compares it
  // with maxBytes and subtracts from it.
  bytes_ = 0;
  for (const Db::Held& h : events)
    bytes_ += std::uint64_t(h.event.payload.size());
  while (bytes_ > limits_.maxBytes && !events.empty() &&
         events.front().isAcked) {
    bytes_ -= std::uint64_t(events.front().event.payload.size());
    events.pop_front();
  }
}

}  // namespace mqtt
