/*
 * Calls mqtt::StationFeed by hand, as a station would, and checks what it hands to its sink, with
 * no broker or thread involved. Log lines given to Line are held until the next event, which takes
 * them as its text, so a test gives the lines first and then makes the call they belong to. Status
 * reports are compared with the states the feed remembers, which decides the events and the inputs
 * passed on.
 */
#include "mqtt/station_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mqtt::EventKind;

// Records what the feed gives the publisher.
struct Recorded : mqtt::StationSink {
  // Each list grows in the order of the calls, so its size shows whether a call passed anything on
  // and back() gives the latest.
  std::vector<mqtt::LineStatus> lines;
  std::vector<mqtt::InputStatus> inputs;
  std::vector<mqtt::Dump> dumps;
  std::vector<mqtt::LogEvent> events;
  void SetLine(const mqtt::LineStatus& l) override { lines.push_back(l); }
  void SetInput(const mqtt::InputStatus& i) override { inputs.push_back(i); }
  void SetDump(const mqtt::Dump& d) override { dumps.push_back(d); }
  void Publish(const mqtt::LogEvent& e) override { events.push_back(e); }
};

// Index 0 holds "R1", the name of input 1.
mqtt::Names TestNames() {
  mqtt::Names names;
  for (int i = 0; i < 16; ++i) names[i] = "R" + std::to_string(i + 1);
  return names;
}

constexpr auto kEn = i18n::lgEnglish;

TEST(StationFeedTest, EachChangedInputIsOneEventWithItsOwnLine) {
  Recorded r;
  mqtt::StationFeed feed(r);
  feed.Line("START 31.12.2026 14:00:00");
  feed.RunStarted(kEn);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].kind, EventKind::kRunStart);
  EXPECT_EQ(r.events[0].text, "START 31.12.2026 14:00:00");
  // Starting a run also reports the line as working.
  EXPECT_EQ(r.lines.back().state, mqtt::LineState::kOk);

  // Right after Start COM every input in state 1 is a change.
  mqtt::States states{};
  // Indexes count from 0 and inputs from 1: these are inputs 3 and 10.
  states[2] = 1;
  states[9] = 1;
  // One line for each changed input, in input order, which is how the report below shares them out
  // among its events.
  feed.Line("R3  Connect.  31.12.2026 14:00:01");
  feed.Line("R10  Connect.  31.12.2026 14:00:01");
  feed.StatusReport('1', states, TestNames(), kEn);
  ASSERT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.events[1].input, 3);
  EXPECT_EQ(r.events[1].state, 1);
  EXPECT_EQ(r.events[1].name, "R3");
  EXPECT_EQ(r.events[1].text, "R3  Connect.  31.12.2026 14:00:01");
  EXPECT_EQ(r.events[2].input, 10);
  EXPECT_EQ(r.events[2].text, "R10  Connect.  31.12.2026 14:00:01");
  // The first report passes on all 16 inputs, not just the two that changed.
  ASSERT_EQ(r.inputs.size(), 16u);
  EXPECT_EQ(r.inputs[2].state, 1);
  EXPECT_EQ(r.inputs[2].name, "R3");

  // The same states again: no line, no event, nothing to publish.
  const QDateTime since = r.inputs[0].since;
  feed.StatusReport('1', states, TestNames(), kEn);
  EXPECT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.inputs.size(), 16u);
  // A renamed input is published again, keeping its "since".
  mqtt::Names renamed = TestNames();
  // Only input 1 gets another name, so exactly one more input is passed on, the 17th, at index 16.
  renamed[0] = "NDP2 \"north\"";
  feed.StatusReport('1', states, renamed, kEn);
  ASSERT_EQ(r.inputs.size(), 17u);
  EXPECT_EQ(r.inputs[16].input, 1);
  EXPECT_EQ(r.inputs[16].name, "NDP2 \"north\"");
  // "since" tells when the state began, so a new name must not move it.
  EXPECT_EQ(r.inputs[16].since, since);
  // A report of no known kind changes nothing.
  feed.StatusReport('5', mqtt::States{}, renamed, kEn);
  EXPECT_EQ(r.events.size(), 3u);
  EXPECT_EQ(r.inputs.size(), 17u);
}

TEST(StationFeedTest, ListingsAndOtherEventsCarryAllTheirLines) {
  Recorded r;
  mqtt::StationFeed feed(r);
  mqtt::States states{};
  states[0] = 1;
  const std::vector<std::string> listing = {
      " ", "31.12.2026 14:00:00 START kontrol", "R1  Connect.", " "};
  for (const std::string& l : listing) feed.Line(l);
  // A listing makes one event of all its lines, joined by line breaks, the blank ones at both ends
  // included.
  feed.StatusReport('0', states, TestNames(), kEn);
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].kind, EventKind::kControlStart);
  EXPECT_EQ(r.events[0].text,
            " \n31.12.2026 14:00:00 START kontrol\nR1  Connect.\n ");
  EXPECT_TRUE(r.events[0].hasStates);
  EXPECT_EQ(r.events[0].states[0], 1);
  // After a start listing a change compares with the listing.
  feed.StatusReport('1', states, TestNames(), kEn);
  EXPECT_EQ(r.events.size(), 1u);
  // After a stop listing it compares with all 0 again.
  for (const std::string& l : listing) feed.Line(l);
  feed.StatusReport('2', states, TestNames(), kEn);
  EXPECT_EQ(r.events.back().kind, EventKind::kControlStop);
  feed.Line("R1  Connect.  31.12.2026 14:00:09");
  // Input 1 is 1 as before, but counts as changed because the stop listing set the comparison back
  // to 0.
  feed.StatusReport('1', states, TestNames(), kEn);
  EXPECT_EQ(r.events.back().kind, EventKind::kChange);
  EXPECT_EQ(r.events.back().input, 1);

  struct Case {
    const char* what;
    std::function<void()> call;
    EventKind kind;
    std::string detail;
    // The line state last passed on once the call is done.
    mqtt::LineState line;
    std::string own;  // the event's own line, after the log's
  };
  const Case cases[] = {
      {"lost", [&] { feed.LineLost("No such device", kEn); },
       EventKind::kLineLost, "No such device", mqtt::LineState::kLost, ""},
      {"back", [&] { feed.LineBack(kEn); }, EventKind::kLineBack, "",
       mqtt::LineState::kOk, ""},
      {"saved", [&] { feed.Saved("/logs/a.txt", 12, kEn); }, EventKind::kSave,
       "/logs/a.txt", mqtt::LineState::kOk, "\nSaved 12 lines to /logs/a.txt"},
      {"recovered",
       [&] { feed.Recovered("/logs/b.txt", "7 lines to /logs/b.txt", kEn); },
       EventKind::kRecovery, "/logs/b.txt", mqtt::LineState::kOk,
       "\n7 lines to /logs/b.txt"},
      {"stopped", [&] { feed.RunStopped(kEn); }, EventKind::kRunStop, "",
       mqtt::LineState::kIdle, ""},
  };
  // The cases share one feed and their order matters: "saved" and "recovered" expect the kOk that
  // "back" restored after "lost".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    feed.Line(std::string("line of ") + c.what);
    c.call();
    EXPECT_EQ(r.events.back().kind, c.kind);
    // For "saved" the whole text is "line of saved", a line break and "Saved 12 lines to
    // /logs/a.txt".
    EXPECT_EQ(r.events.back().text, std::string("line of ") + c.what + c.own);
    EXPECT_EQ(r.events.back().detail, c.detail);
    EXPECT_EQ(r.lines.back().state, c.line);
  }
}

TEST(StationFeedTest, ADumpIsPublishedOnceComplete) {
  Recorded r;
  mqtt::StationFeed feed(r);
  feed.DumpBegun();
  feed.DumpCellWritten({9, 4, 17, 8, 5, 0, {}});
  feed.DumpCellWritten({9, 255, 45, 8, 5, 0, {}});
  // Cells are only gathered so far; nothing reaches the sink before the dump is complete.
  EXPECT_TRUE(r.dumps.empty());
  feed.Line("header");
  feed.DumpComplete(i18n::lgRussian);
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0].cells.size(), 2u);
  // A month of 255 is passed on as it was read, neither dropped nor corrected.
  EXPECT_EQ(r.dumps[0].cells[1].month, 255);
  EXPECT_TRUE(r.dumps[0].at.isValid());
  EXPECT_EQ(r.events.back().kind, EventKind::kDump);
  EXPECT_EQ(r.events.back().language, i18n::lgRussian);
  // The next dump starts empty.
  feed.DumpComplete(kEn);
  EXPECT_TRUE(r.dumps[1].cells.empty());
}

}  // namespace

// With no log line waiting, the event's own sentence is the whole text, with no line break before
// it, in the language given with the call.
TEST(StationFeedTest, AStopAndASaveWithoutLinesOfTheirOwnSayWhatHappened) {
  struct Case {
    i18n::Language language;
    std::string save, stop;
  };
  const Case cases[] = {
      {i18n::lgLatvian, "Saglabātas rindas: 3, fails /l/a.txt",
       "Uzraudzība apturēta"},
      {i18n::lgRussian, "Сохранено строк: 3, файл /l/a.txt",
       "Наблюдение остановлено"},
      {i18n::lgEnglish, "Saved 3 lines to /l/a.txt", "Monitoring stopped"},
  };
  for (const Case& c : cases) {
    Recorded r;
    mqtt::StationFeed feed(r);
    feed.Saved("/l/a.txt", 3, c.language);
    feed.RunStopped(c.language);
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0].text, c.save);
    // The number of lines is also kept as a field, apart from the translated text.
    EXPECT_EQ(r.events[0].count, 3);
    EXPECT_EQ(r.events[0].language, c.language);
    // The stop's text is its own sentence alone; nothing of the save before it is carried over.
    EXPECT_EQ(r.events[1].text, c.stop);
  }
}
