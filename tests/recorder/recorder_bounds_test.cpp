// What a stranger publishing under the prefix can do to the recorder: every
// bad message refused before the database and counted by its reason, and a
// flood of new station or run ids held at the recorder's limits.
#include <gtest/gtest.h>

#include <QTest>

#include "recorder/recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using recorder::Message;
using recorder::Recorder;
using recorder::RecorderOptions;
using recorder::Refusal;

// Drives a whole Recorder over a real database file and reads the outcome from its counters and
// its store. This helper builds a small valid event, which the tests send as it is, alter to break
// one rule, or number in series. The tests share one path: Make() opens a recorder with the limit
// under test, Take() hands over a batch, and Flush() comes before the stored results are read.
// Each limit is set low enough for the exact split between kept and refused messages to be worked
// out by hand.
QByteArray EventPayload(const QByteArray& run, int seq) {
  return "{\"id\":\"" + run + ":" + QByteArray::number(seq) +
         "\",\"seq\":" + QByteArray::number(seq) +
         ",\"kind\":\"save\",\"time\":\"2026-12-31T10:00:00.000+02:00\","
         "\"text\":\"saved\",\"language\":\"en\"}";
}

class RecorderBoundsTest : public ::testing::Test {
 protected:
  // Prefix and database are overwritten whatever the caller passes; the other options stay as
  // given. The database lies in folder_, which outlives the recorder because the recorder is a
  // local of the test body.
  std::unique_ptr<Recorder> Make(RecorderOptions options) {
    options.prefix = "plant";
    options.database = (folder_.path() / "plant.sqlite").string();
    auto r = std::make_unique<Recorder>(options);
    std::string problem;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return.
    EXPECT_TRUE(r->Open(problem)) << problem;
    return r;
  }
  TempFolder folder_;
};

TEST_F(RecorderBoundsTest, EveryBadInputIsCountedByItsReason) {
  auto recorder = Make({});
  // Eight messages, seven of them refused: two for size and one for each of five other reasons.
  // Replacing "saved" leaves the kind "save" alone, so only the text changes.
  std::vector<Message> batch = {
      {"plant/st/event", "not json", false},
      {"plant/st/event", "", true},  // over the client's limit
      {"plant/st/event", QByteArray(1 << 20, '{'), false},
      {"plant/st/event", EventPayload("r", 1).replace("r:1", "r:2"), false},
      {"plant/st/event", EventPayload("r", 1).replace("saved", "\xff"), false},
      {"plant/st/event",
       EventPayload("r", 1).replace("\"text\":\"saved\",", ""), false},
      {"plant/st/input/0", "{}", false},
      {"plant/st/event", EventPayload("r", 1), false},
  };
  recorder->Take(batch);
  recorder->Flush();
  const auto s = recorder->Stats();
  EXPECT_EQ(s.refused[int(Refusal::kNotJson)], 1u);
  EXPECT_EQ(s.refused[int(Refusal::kTooLarge)], 2u);
  EXPECT_EQ(s.refused[int(Refusal::kBadId)], 1u);
  EXPECT_EQ(s.refused[int(Refusal::kNotUtf8)], 1u);
  EXPECT_EQ(s.refused[int(Refusal::kBadField)], 1u);
  EXPECT_EQ(s.refused[int(Refusal::kBadTopic)], 1u);
  EXPECT_EQ(s.stored, 1u);
  int events = 0;
  // Counts the rows in the store itself, so that the stored counter is not the sole witness.
  recorder->store()->History({}, [&](const recorder::Event&) { ++events; });
  EXPECT_EQ(events, 1);
}

TEST_F(RecorderBoundsTest, AMillionStationIdsStopAtTheLimit) {
  RecorderOptions options;
  options.maxStations = 1000;
  auto recorder = Make(options);
  std::vector<Message> batch;
  batch.reserve(10'000);
  for (int i = 0; i < 1'000'000; ++i) {
    batch.push_back(
        {"plant/s" + QByteArray::number(i) + "/status", "online", false});
    // One million divides evenly into batches of 10'000, so the last one is taken inside the loop
    // and nothing is left over.
    if (batch.size() == 10'000) {
      recorder->Take(batch);
      batch.clear();
    }
  }
  recorder->Flush();
  const auto s = recorder->Stats();
  EXPECT_EQ(s.stations, 1000u);
  // Each station sends one message, so 1'000'000 - 1000 are refused, counted per message.
  EXPECT_EQ(s.refused[int(Refusal::kTooManyStations)], 999'000u);
  EXPECT_EQ(recorder->store()->Stations().size(), 1000u);
}

TEST_F(RecorderBoundsTest, RunIdsWithoutEndAreRefusedPastTheBurst) {
  RecorderOptions options;
  options.runBurst = 50;
  auto recorder = Make(options);
  std::vector<Message> batch;
  // All runs belong to one station and start at seq 1, so the run id is what differs.
  for (int i = 0; i < 5000; ++i)
    batch.push_back({"plant/st/event",
                     EventPayload("run" + QByteArray::number(i), 1), false});
  recorder->Take(batch);
  recorder->Flush();
  const auto s = recorder->Stats();
  EXPECT_EQ(s.stored, 50u);
  // 5000 runs less the burst of 50. run7 below is among the first 50 and therefore known.
  EXPECT_EQ(s.refused[int(Refusal::kTooManyRuns)], 4950u);
  // A run already known is never refused.
  recorder->Take({{"plant/st/event", EventPayload("run7", 2), false}});
  recorder->Flush();
  EXPECT_EQ(recorder->Stats().stored, 51u);
}

TEST_F(RecorderBoundsTest, WhatWaitsForTheDatabaseIsBounded) {
  RecorderOptions options;
  options.mostPending = 100;
  auto recorder = Make(options);
  std::vector<Message> batch;
  for (int i = 1; i <= 300; ++i)
    batch.push_back({"plant/st/event", EventPayload("r", i), false});
  recorder->Take(batch);
  // Read before Flush(), while the accepted events still wait: 1 to 100 are held and 101 to 300
  // turned away.
  EXPECT_EQ(recorder->Stats().pending, 100u);
  EXPECT_EQ(recorder->Stats().refused[int(Refusal::kBacklogFull)], 200u);
  recorder->Flush();
  // What was left out shows as a gap, for the station to replay.
  EXPECT_EQ(recorder->store()->Gaps().size(), 0u);  // nothing after it yet
  // A gap needs a later event to show it; 301 after 100 leaves 101 to 300 missing, both ends
  // included.
  recorder->Take({{"plant/st/event", EventPayload("r", 301), false}});
  recorder->Flush();
  const auto gaps = recorder->store()->Gaps();
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(gaps[0].missing, (recorder::SeqRange{101, 300}));
}

}  // namespace
