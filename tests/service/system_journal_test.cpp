// A station's events as the system journal gets them: one entry per event,
// MESSAGE= the log line, the fields to find it by, the priority by what
// happened; read from the journal's native socket, owned by the test. Where
// no journal listens, the line goes to standard error.
#include "service/system_journal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/journal_socket.h"

namespace {

using service::EventKind;
using service::JournalEvent;
using service::Priority;

// An event told part by part; the parts not told stay empty.
struct Event {
  // Only the message is set; kind and priority keep JournalEvent's defaults. The LineBreakInAValue
  // case relies on them and expects "line" and priority 6.
  explicit Event(std::string message) { e.message = std::move(message); }
  // Like the other setters it returns a changed copy, so calls chain in any order and work on
  // temporaries inside the table.
  Event Kind(EventKind k) const {
    return With([&](JournalEvent& x) { x.kind = k; });
  }
  Event Is(Priority p) const {
    return With([&](JournalEvent& x) { x.priority = p; });
  }
  Event Station(std::string s) const {
    return With([&](JournalEvent& x) { x.station = s; });
  }
  // Number, name and state go in together, as an input's event is filed with all three, even with
  // an empty name or state 0.
  Event Input(int i, std::string name, int state) const {
    return With([&](JournalEvent& x) {
      x.input = i;
      x.inputName = name;
      x.state = state;
    });
  }
  Event File(std::string f) const {
    return With([&](JournalEvent& x) { x.file = f; });
  }
  Event Port(std::string p) const {
    return With([&](JournalEvent& x) { x.port = p; });
  }
  // Implicit on purpose: a finished chain can stand wherever a JournalEvent is expected, in the
  // table's rows and as the argument of WriteJournalEvent.
  operator JournalEvent() const { return e; }

  // Applies one change to a copy and returns it; the event it is called on stays as it was.
  template <typename F>
  Event With(F change) const {
    Event copy = *this;
    change(copy.e);
    return copy;
  }
  JournalEvent e;
};

class SystemJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so Listen is not reached and googletest does not run the
    // test's body: where the socket cannot be had, the tests count as skipped, not failed.
    if (const std::string why = JournalSocket::Unavailable(); !why.empty()) {
      GTEST_SKIP() << why;
    }
    journal_.Listen();
  }

  JournalSocket journal_;
};

struct EventCase {
  const char* name;
  JournalEvent event;
  // Compared as a whole, so a field too many fails the case just as a missing one does.
  JournalEntry fields;  // every field the entry holds
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class FiledInTheJournal : public SystemJournal,
                          public ::testing::WithParamInterface<EventCase> {};

TEST_P(FiledInTheJournal, WithItsFields) {
  service::WriteJournalEvent(GetParam().event);
  const auto entry = journal_.Next();
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(*entry, GetParam().fields);
}

// InputToZero shows that an empty name and a state of 0 are still filed. Events without an input
// have no RELAY_INPUT fields at all, and a port or file appears only where one was told. The
// station "a=b" checks that only the first = of a field divides name from value.
const EventCase kEvents[] = {
    {"InputChange",
     Event("21.01.2010 14:05:09 Ieeja 7 (Sūknis) ieslēgta")
         .Kind(EventKind::kInputChange)
         .Station("pump")
         .Input(7, "Sūknis", 1),
     {{"MESSAGE", "21.01.2010 14:05:09 Ieeja 7 (Sūknis) ieslēgta"},
      {"PRIORITY", "6"},
      {"SYSLOG_IDENTIFIER", "relay-monitord"},
      {"RELAY_EVENT", "input-change"},
      {"RELAY_STATION", "pump"},
      {"RELAY_INPUT", "7"},
      {"RELAY_INPUT_NAME", "Sūknis"},
      {"RELAY_STATE", "1"}}},
    {"InputToZero",
     Event("input 16 off")
         .Kind(EventKind::kInputChange)
         .Station("pump")
         .Input(16, "", 0),
     {{"MESSAGE", "input 16 off"},
      {"PRIORITY", "6"},
      {"SYSLOG_IDENTIFIER", "relay-monitord"},
      {"RELAY_EVENT", "input-change"},
      {"RELAY_STATION", "pump"},
      {"RELAY_INPUT", "16"},
      {"RELAY_INPUT_NAME", ""},
      {"RELAY_STATE", "0"}}},
    {"LineLostIsAWarning",
     Event("line lost")
         .Kind(EventKind::kLineLost)
         .Is(Priority::kWarning)
         .Station("pump")
         .Port("/dev/ttyUSB0"),
     {{"MESSAGE", "line lost"},
      {"PRIORITY", "4"},
      {"SYSLOG_IDENTIFIER", "relay-monitord"},
      {"RELAY_EVENT", "line-lost"},
      {"RELAY_STATION", "pump"},
      {"RELAY_PORT", "/dev/ttyUSB0"}}},
    {"FailureIsAnError",
     Event("Ошибка открытия порта")
         .Kind(EventKind::kFailure)
         .Is(Priority::kError)
         .Station("boiler"),
     {{"MESSAGE", "Ошибка открытия порта"},
      {"PRIORITY", "3"},
      {"SYSLOG_IDENTIFIER", "relay-monitord"},
      {"RELAY_EVENT", "failure"},
      {"RELAY_STATION", "boiler"}}},
    {"SaveNamesItsFile",
     Event("saved")
         .Kind(EventKind::kSave)
         .Station("pump")
         .File("/var/log/relay-monitor/pump/21.01.2010.14.05.09.txt"),
     {{"MESSAGE", "saved"},
      {"PRIORITY", "6"},
      {"SYSLOG_IDENTIFIER", "relay-monitord"},
      {"RELAY_EVENT", "save"},
      {"RELAY_STATION", "pump"},
      {"RELAY_FILE", "/var/log/relay-monitor/pump/21.01.2010.14.05.09.txt"}}},
    // A value with a line break travels in the protocol's binary form.
    {"LineBreakInAValue",
     Event("two\nlines").Station("a=b"),
     {{"MESSAGE", "two\nlines"},
      {"PRIORITY", "6"},
      {"SYSLOG_IDENTIFIER", "relay-monitord"},
      {"RELAY_EVENT", "line"},
      {"RELAY_STATION", "a=b"}}},
};
INSTANTIATE_TEST_SUITE_P(Events, FiledInTheJournal,
                         ::testing::ValuesIn(kEvents), [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(SystemJournal, EachEventIsOneEntryInOrder) {
  // The journal reads as the events come: a socket holds only a few
  // datagrams, and a sender waits while it is full.
  std::vector<std::string> messages;
  // The reader starts before the first event is sent; if reading began only after the loop, a full
  // socket would block the sender for good. Until the join only this thread touches `messages`, so
  // it needs no lock.
  std::thread journal([&] {
    while (messages.size() < 100) {
      const auto entry = journal_.Next();
      // When no entry comes, the thread ends instead of trying again; the join then returns and
      // the comparison shows what is missing.
      if (!entry) return;
      messages.push_back(entry->at("MESSAGE"));
    }
  });
  std::vector<std::string> sent;
  for (int i = 1; i <= 100; ++i) {
    sent.push_back("line " + std::to_string(i));
    service::WriteJournalEvent(Event(sent.back()));
  }
  // The join must come before the comparison: only then is the reader finished with `messages` and
  // its contents visible to this thread.
  journal.join();
  EXPECT_EQ(messages, sent);
  // After the hundred entries the socket must be empty, so no event was filed twice.
  EXPECT_EQ(journal_.NextNow(), std::nullopt);
}

TEST_F(SystemJournal, WithoutAJournalTheLineGoesToStandardError) {
  // With the listener gone the write finds no journal. The capture starts before the first write,
  // or its line would escape the comparison.
  journal_.Close();
  ::testing::internal::CaptureStderr();
  service::WriteJournalEvent(Event("21.01.2010 14:05:09 line lost")
                                 .Kind(EventKind::kLineLost)
                                 .Is(Priority::kWarning)
                                 .Station("pump"));
  // No station is told here, so the expected line has no "name: " between the priority and the
  // text.
  service::WriteJournalEvent(Event("Ошибка открытия порта")
                                 .Kind(EventKind::kFailure)
                                 .Is(Priority::kError));
  // Each line with its priority for the manager, and the station's id.
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "<4>pump: 21.01.2010 14:05:09 line lost\n<3>Ошибка открытия порта\n");
}

TEST(StandardError, EachLineCarriesItsPriorityAndStationAndNoneIsBlank) {
  struct Case {
    const char* message;
    Priority priority;
    const char* station;
    const char* lines;
  };
  // The second case splits into "header", a blank, "NDP2  Connect." and another blank; the two
  // blanks go, each remaining line gets its own <5>p2: prefix, and the double space inside stays.
  // In the third the carriage return goes with the line break. A message of nothing but white
  // space gives no output, not even a prefix.
  const Case cases[] = {
      {"one line", Priority::kInfo, "pump", "<6>pump: one line\n"},
      {"header\n \nNDP2  Connect.\n\n", Priority::kNotice, "p2",
       "<5>p2: header\n<5>p2: NDP2  Connect.\n"},
      {"crlf\r\nend", Priority::kError, "", "<3>crlf\n<3>end\n"},
      {" \n\t\n", Priority::kWarning, "pump", ""},
  };
  for (const Case& c : cases) {
    JournalEvent e;
    e.message = c.message;
    e.priority = c.priority;
    e.station = c.station;
    // StandardErrorLines returns the text instead of writing it, so nothing needs capturing here.
    EXPECT_EQ(service::StandardErrorLines(e), c.lines) << c.message;
  }
}

}  // namespace
