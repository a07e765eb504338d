// What the recorder takes from the broker, and what it refuses before the
// database sees it: one table of messages, each with its verdict.
#include "recorder/message_reader.h"

#include <gtest/gtest.h>

namespace {

using recorder::ReadMessage;
using recorder::ReadResult;
using recorder::Refusal;

// Feeds raw topics and payloads to ReadMessage and checks the verdict it gives back. The first
// test takes this message apart field by field, the second covers states and ignored topics, and
// the last runs a table of refusals. Most of the refused events are this payload with one piece
// swapped, so a change to its text must be carried into the strings those cases search for.
const QByteArray kGood =
    R"({"id":"00ab:7","seq":7,"kind":"change","time":"2026-12-31T14:05:09.123+02:00",)"
    R"("text":"NDP2  Izslegts.  31.12.2026 14:05:09","language":"lv","input":1,)"
    R"("state":0,"name":"NDP2"})";

TEST(MessageReaderTest, AnEventKeepsEveryFieldAndItsTextExactly) {
  // The station comes from the topic, while run and seq come from the payload, where "00ab:7"
  // splits at the colon and its number has to agree with "seq".
  const ReadResult r =
      ReadMessage("plant", "plant/st-1/event", kGood, false, 0);
  ASSERT_EQ(r.type, ReadResult::kEvent);
  EXPECT_EQ(r.event.station, "st-1");
  EXPECT_EQ(r.event.run, "00ab");
  EXPECT_EQ(r.event.seq, 7);
  EXPECT_EQ(r.event.kind, "change");
  // 14:05:09.123 at +02:00 is 12:05:09.123 UTC, which is 309123 ms past the noon value
  // 1798718400000 used in the next test. The offset is kept beside it as 2 * 3600 = 7200, so the
  // local time can be rebuilt.
  EXPECT_EQ(r.event.timeMs, 1798718709123LL);
  EXPECT_EQ(r.event.utcOffsetSeconds, 7200);
  EXPECT_EQ(r.event.input, 1);
  EXPECT_EQ(r.event.state, 0);
  EXPECT_EQ(r.event.language, "lv");
  // The double spaces must survive, since the text is compared as a whole.
  EXPECT_EQ(r.event.text, "NDP2  Izslegts.  31.12.2026 14:05:09");
  // A key without a field of its own, here "name", is kept as JSON in extra.
  EXPECT_EQ(r.event.extra, R"({"name":"NDP2"})");
}

TEST(MessageReaderTest, StatesAndTheirTimes) {
  // The last argument is the fallback time: a bare "online" carries none, so the state gets 42.
  ReadResult r = ReadMessage("plant", "plant/st/status", "online", false, 42);
  ASSERT_EQ(r.type, ReadResult::kState);
  EXPECT_EQ(r.state.topic, "status");
  EXPECT_EQ(r.state.value, "online");
  EXPECT_EQ(r.state.timeMs, 42);
  r = ReadMessage(
      "plant", "plant/st/input/16",
      R"({"state":1,"name":"x","since":"2026-12-31T12:00:00.000+00:00"})",
      false, 42);
  ASSERT_EQ(r.type, ReadResult::kState);
  EXPECT_EQ(r.state.topic, "input/16");
  // "since" wins over the 42 passed in; 12:00 at +00:00 is this value in UTC milliseconds.
  EXPECT_EQ(r.state.timeMs, 1798718400000LL);
  // Topics the recorder does not keep are passed by, not refused.
  EXPECT_EQ(ReadMessage("plant", "plant/st/dump", "{}", false, 0).type,
            ReadResult::kIgnored);
  // The payload is a good event, so the foreign prefix alone makes it ignored.
  EXPECT_EQ(ReadMessage("plant", "other/st/event", kGood, false, 0).type,
            ReadResult::kIgnored);
}

struct Bad {
  const char* what;
  QByteArray topic;
  QByteArray payload;
  bool tooLarge;
  Refusal refusal;
};

TEST(MessageReaderTest, EveryBadInputIsRefusedWithItsReason) {
  QByteArray good = kGood;
  // Works on a fresh copy of kGood, so the cases don't affect one another. If `from` is not found
  // the copy stays a good event, and the case then fails at the kRefused check instead of passing
  // unnoticed.
  auto with = [&](const char* from, const char* to) {
    QByteArray p = kGood;
    return p.replace(from, to);
  };
  // Each row should break one rule, or the reason could come from another check. The seq 0 row
  // therefore changes the id and the number together: they still agree, and zero itself is what
  // gets refused. "00ab:07" equals 7 as a number, yet is refused because the id must be written
  // one way. The 100 * 1024 byte payload has tooLarge false, so its own size is what counts. The
  // NUL state is given its length, 4, because a plain C string would end at "ok".
  const Bad cases[] = {
      {"not JSON", "plant/st/event", "not json", false, Refusal::kNotJson},
      {"a JSON array", "plant/st/event", "[1,2]", false, Refusal::kNotJson},
      {"a dropped large payload", "plant/st/event", "", true,
       Refusal::kTooLarge},
      {"a payload over the limit", "plant/st/event",
       QByteArray(100 * 1024, 'x'), false, Refusal::kTooLarge},
      {"a payload that is not UTF-8", "plant/st/event", "{\"a\":\"\xff\"}",
       false, Refusal::kNotUtf8},
      {"a station that is not UTF-8", "plant/\xc3/event", kGood, false,
       Refusal::kNotUtf8},
      {"a control character in the station", "plant/a\tb/event", kGood, false,
       Refusal::kBadTopic},
      {"an input topic out of range", "plant/st/input/17", R"({"state":1})",
       false, Refusal::kBadTopic},
      {"an input topic with a leading zero", "plant/st/input/01",
       R"({"state":1})", false, Refusal::kBadTopic},
      {"an input state that is not JSON", "plant/st/input/1", "1", false,
       Refusal::kNotJson},
      {"no id", "plant/st/event", with("\"id\":\"00ab:7\",", ""), false,
       Refusal::kBadId},
      {"an id without seq", "plant/st/event", with("00ab:7", "00ab"), false,
       Refusal::kBadId},
      {"an id whose seq is not seq", "plant/st/event", with("00ab:7", "00ab:8"),
       false, Refusal::kBadId},
      {"a seq written two ways", "plant/st/event", with("00ab:7", "00ab:07"),
       false, Refusal::kBadId},
      {"seq 0", "plant/st/event",
       with("00ab:7\",\"seq\":7", "00ab:0\",\"seq\":0"), false,
       Refusal::kBadId},
      {"a run with a space", "plant/st/event", with("00ab:7", "0 ab:7"), false,
       Refusal::kBadId},
      {"a run longer than any", "plant/st/event",
       with("00ab:7", QByteArray(100, 'a').append(":7").constData()), false,
       Refusal::kBadId},
      {"seq as text", "plant/st/event", with("\"seq\":7", "\"seq\":\"7\""),
       false, Refusal::kBadId},
      {"no time", "plant/st/event",
       with("\"time\":\"2026-12-31T14:05:09.123+02:00\",", ""), false,
       Refusal::kBadField},
      {"a time that is none", "plant/st/event",
       with("2026-12-31T14:05:09.123+02:00", "yesterday"), false,
       Refusal::kBadField},
      {"text as a number", "plant/st/event",
       with("\"text\":\"NDP2  Izslegts.  31.12.2026 14:05:09\"", "\"text\":5"),
       false, Refusal::kBadField},
      {"an input out of range", "plant/st/event",
       with("\"input\":1", "\"input\":99"), false, Refusal::kBadField},
      {"a NUL in the text", "plant/st/event",
       with("Izslegts.", "Izsl\\u0000egts."), false, Refusal::kBadField},
      {"a NUL in a state", "plant/st/line", QByteArray("ok\0x", 4), false,
       Refusal::kBadField},
      {"a state that is no state", "plant/st/event",
       with("\"state\":0", "\"state\":2"), false, Refusal::kBadField},
  };
  for (const Bad& c : cases) {
    const ReadResult r =
        ReadMessage("plant", c.topic, c.payload, c.tooLarge, 0);
    // Stops at the first case that is not refused, since the reason means nothing without a
    // refusal; a wrong reason below lets the remaining cases run.
    ASSERT_EQ(r.type, ReadResult::kRefused) << c.what;
    EXPECT_EQ(r.refusal, c.refusal)
        << c.what << ": " << recorder::RefusalName(r.refusal);
  }
}

}  // namespace
