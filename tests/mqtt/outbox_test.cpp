// The outbox on a real SQLite file in the test's folder: the order of
// appending, acknowledgements kept over a reopening, replay ranges, and the
// bounds of what acknowledged events may keep.
#include "mqtt/outbox.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/temp_folder.h"

namespace {

using mqtt::Outbox;
using mqtt::OutboxEvent;
using mqtt::OutboxRange;

const QString kTopic = QStringLiteral("relay-monitor/st-1/event");

// Builds events with seqs from..to, both included. The id is 0 until Append writes the row's own
// into it. Each payload is size bytes of x and then the seq, so size 90 gives 91 bytes for seq 9
// and 92 for seq 10.
std::vector<OutboxEvent> Events(const QString& run, int from, int to,
                                int size = 10) {
  std::vector<OutboxEvent> out;
  for (int seq = from; seq <= to; ++seq)
    out.push_back(
        {0, run, seq, QByteArray(size, 'x') + QByteArray::number(seq)});
  return out;
}

std::vector<std::int64_t> Seqs(const std::vector<OutboxEvent>& events) {
  std::vector<std::int64_t> seqs;
  for (const OutboxEvent& e : events) seqs.push_back(e.seq);
  return seqs;
}

TEST(OutboxTest, WhatWasNotAcknowledgedIsThereAfterReopeningInItsOrder) {
  TempFolder folder;
  const auto file = folder.path() / "state" / "outbox.sqlite";
  {
    Outbox outbox(file, kTopic);
    ASSERT_TRUE(outbox.Open()) << outbox.Problem();
    EXPECT_TRUE(outbox.OnDisk());
    auto a = Events("aaaa", 1, 5);
    // Append writes the ids into the caller's events; acknowledging needs them, so it has to come
    // after.
    outbox.Append(a);
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_GT(a[i].id, a[i - 1].id);
    // Seqs 1 and 3, so the rest has a gap in it: 2, 4 and 5 must survive in their order.
    outbox.Acknowledge({a[0].id, a[2].id});
    // Another station of the same folder keeps rows of its own.
    Outbox other(file, QStringLiteral("relay-monitor/st-2/event"));
    ASSERT_TRUE(other.Open());
    auto b = Events("bbbb", 1, 2);
    other.Append(b);
  }
  Outbox outbox(file, kTopic);
  ASSERT_TRUE(outbox.Open());
  const std::vector<OutboxEvent> left = outbox.Unacknowledged();
  EXPECT_EQ(Seqs(left), (std::vector<std::int64_t>{2, 4, 5}));
  EXPECT_EQ(left[0].run, u"aaaa");
  EXPECT_EQ(left[0].payload, QByteArray(10, 'x') + "2");
  // All five of this topic's rows, the two acknowledged included, without the two of st-2.
  EXPECT_EQ(outbox.Count(), 5);
}

TEST(OutboxTest, ARangeTakesItsRunAndItsSeqsWhicheverFieldsAreGiven) {
  TempFolder folder;
  Outbox outbox(folder.path() / "outbox.sqlite", kTopic);
  ASSERT_TRUE(outbox.Open());
  auto first = Events("run1", 1, 6);
  auto second = Events("run2", 1, 3);
  outbox.Append(first);
  outbox.Append(second);
  std::vector<std::int64_t> acked;
  for (const auto& e : first) acked.push_back(e.id);
  outbox.Acknowledge(acked);  // acknowledged or not, a replay has them

  // A field left out of the range leaves that side open, and both bounds are included: from 2 to 4
  // gives 2, 3, 4. Both runs have seqs 1 to 3, so runs2 tells whose events came back.
  struct Case {
    OutboxRange range;
    std::vector<std::int64_t> seqs;
    std::size_t runs2;  // how many of them are run2's
  };
  const Case cases[] = {
      {{}, {1, 2, 3, 4, 5, 6, 1, 2, 3}, 3},
      {{QStringLiteral("run1"), 2, 4}, {2, 3, 4}, 0},
      {{QStringLiteral("run2"), std::nullopt, std::nullopt}, {1, 2, 3}, 3},
      {{QStringLiteral("run1"), 5, std::nullopt}, {5, 6}, 0},
      {{std::nullopt, std::nullopt, 2}, {1, 2, 1, 2}, 2},
      {{QStringLiteral("nope"), std::nullopt, std::nullopt}, {}, 0},
  };
  for (const Case& c : cases) {
    // Read in small pieces, as the publisher does.
    std::vector<OutboxEvent> got;
    // Range gives rows with an id above after, at most two here. Moving after to the last id of
    // the piece is what lets the loop end: nine events come as 2, 2, 2, 2, 1, then an empty piece.
    std::int64_t after = 0;
    for (;;) {
      auto piece = outbox.Range(c.range, after, 2);
      if (piece.empty()) break;
      after = piece.back().id;
      got.insert(got.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(Seqs(got), c.seqs);
    EXPECT_EQ(std::size_t(std::count_if(
                  got.begin(), got.end(),
                  [](const OutboxEvent& e) { return e.run == u"run2"; })),
              c.runs2);
  }
}

TEST(OutboxTest, AcknowledgedEventsLeaveAfterTheirTimeOrPastTheBytes) {
  TempFolder folder;
  const auto file = folder.path() / "outbox.sqlite";
  const Outbox::Clock::time_point t0 = Outbox::Clock::now();
  mqtt::OutboxLimits limits;
  limits.keep = std::chrono::hours(24);
  limits.maxBytes = 1000;
  Outbox outbox(file, kTopic, limits);
  ASSERT_TRUE(outbox.Open(t0));
  auto old = Events("r", 1, 4, 90);  // about 100 bytes each
  outbox.Append(old, t0);
  outbox.Acknowledge({old[0].id, old[1].id, old[2].id}, t0);
  auto recent = Events("r", 5, 8, 90);
  outbox.Append(recent, t0 + std::chrono::hours(20));
  outbox.Acknowledge({recent[0].id, recent[1].id}, t0 + std::chrono::hours(20));

  // Events 1 to 3 are now 25 hours old, over the 24 kept; 5 and 6 only 5 hours. The five that
  // remain take about 500 bytes, so the limit of 1000 plays no part yet.
  outbox.Prune(t0 + std::chrono::hours(25));
  // Past their day: 1 to 3; 4, 7 and 8 were never acknowledged.
  EXPECT_EQ(Seqs(outbox.Range({}, 0, 100)),
            (std::vector<std::int64_t>{4, 5, 6, 7, 8}));

  // Past the bytes, the oldest acknowledged go first; unacknowledged
  // events stay whatever they take.
  auto many = Events("r", 9, 20, 90);
  outbox.Append(many, t0 + std::chrono::hours(25));
  std::vector<std::int64_t> ids;
  for (const auto& e : many) ids.push_back(e.id);
  ids.pop_back();
  outbox.Acknowledge(ids, t0 + std::chrono::hours(25));
  // The same moment as the last pruning: 5 and 6 are still only 5 hours old, so what goes now goes
  // for the bytes. Seventeen events of about 100 bytes stand against 1000.
  outbox.Prune(t0 + std::chrono::hours(25));
  EXPECT_LE(outbox.Bytes(), 1000u + 100u * 4);  // 4, 7, 8, 20 held anyway
  const auto held = Seqs(outbox.Range({}, 0, 100));
  EXPECT_EQ(held.front(), 4);
  EXPECT_EQ(held.back(), 20);
  EXPECT_TRUE(std::is_sorted(held.begin(), held.end()));
  // The oldest acknowledged event is the first to go; 4 is older yet stays at the front.
  EXPECT_EQ(std::count(held.begin(), held.end(), 5), 0);
  EXPECT_EQ(Seqs(outbox.Unacknowledged()),
            (std::vector<std::int64_t>{4, 7, 8, 20}));
}

TEST(OutboxTest, AFileThatCannotBeUsedIsSaidAndTheStoreLivesInMemory) {
  TempFolder folder;
  // A folder where the file should be.
  const auto file = folder.path() / "outbox.sqlite";
  std::filesystem::create_directories(file);
  Outbox outbox(file, kTopic);
  // A failed Open leaves a usable store: Append and Unacknowledged still work below, and the
  // problem names the file.
  EXPECT_FALSE(outbox.Open());
  EXPECT_FALSE(outbox.OnDisk());
  EXPECT_NE(outbox.Problem().find("outbox.sqlite"), std::string::npos)
      << outbox.Problem();
  auto e = Events("r", 1, 2);
  outbox.Append(e);
  EXPECT_EQ(Seqs(outbox.Unacknowledged()), (std::vector<std::int64_t>{1, 2}));
}

}  // namespace
