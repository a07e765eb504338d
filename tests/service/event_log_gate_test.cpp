// Which events an operator's event log gets: what someone acts on, each
// trouble once until it changes or ends; never the log's own lines.
#include "service/event_log_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using service::EventKind;
using service::EventLogGate;
using service::JournalEvent;
using service::Priority;

// Builds one event for the tables below. The priority defaults to kInfo, so a row names one only
// where it differs, and the station is always "pump", so whatever a gate remembers here belongs to
// a single station.
JournalEvent Event(EventKind kind, std::string message,
                   Priority priority = Priority::kInfo) {
  JournalEvent e;
  e.kind = kind;
  e.message = std::move(message);
  e.priority = priority;
  e.station = "pump";
  return e;
}

struct Step {
  JournalEvent event;
  bool passes;
};

struct GateCase {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class Gate : public ::testing::TestWithParam<GateCase> {};

// One gate lives through all the steps of a case, so each expectation depends on the steps before
// it; reordering a table's rows changes what it tests. EXPECT rather than ASSERT lets the later
// steps run after a mismatch, and the step number in the message counts from 0.
TEST_P(Gate, PassesWhatAnOperatorActsOnOnce) {
  EventLogGate gate;
  int i = 0;
  for (const Step& step : GetParam().steps) {
    EXPECT_EQ(gate.Pass(step.event), step.passes)
        << "step " << i << ": " << step.event.message;
    ++i;
  }
}

const Priority kWarn = Priority::kWarning;
const Priority kNote = Priority::kNotice;
const Priority kErr = Priority::kError;

// In ABrokerRefusingEachRetry the second "refused" is held back although an info line came
// between, so the gate must compare with the last trouble, not the last event. "no route" passes
// because the text changed, and after "connected" the old "refused" is news again. Saves are no
// trouble: the same text passes twice.
const GateCase kCases[] = {
    {"TheLogsLinesNever",
     {{Event(EventKind::kControlStart, "NDP2  Ieslegts."), false},
      {Event(EventKind::kInputChange, "N1IP1  Izslegts.  31.12.2026"), false},
      {Event(EventKind::kControlStop, "STOP kontroles"), false},
      {Event(EventKind::kDump, "17.04.2009 08:05 1111"), false},
      {Event(EventKind::kLine, " "), false}}},
    {"StartStopSaveRecovery",
     {{Event(EventKind::kRecovery, "recovered 3 lines", kNote), true},
      {Event(EventKind::kRunStart, "STARTS kontroles"), true},
      {Event(EventKind::kSave, "saved C:\\a.txt"), true},
      {Event(EventKind::kSave, "saved C:\\a.txt"), true},
      {Event(EventKind::kRunStop, "run stopped"), true}}},
    {"ALostLineOnceAndItsReturn",
     {{Event(EventKind::kLineLost, "line lost COM5", kWarn), true},
      {Event(EventKind::kLineLost, "line lost COM5", kWarn), false},
      {Event(EventKind::kLineBack, "line back COM5", kNote), true},
      {Event(EventKind::kLineBack, "line back COM5", kNote), false},
      {Event(EventKind::kLineLost, "line lost COM5", kWarn), true}}},
    {"ABrokerRefusingEachRetry",
     {{Event(EventKind::kBroker, "connecting to b:8883"), false},
      {Event(EventKind::kBroker, "b:8883 away: refused", kWarn), true},
      {Event(EventKind::kBroker, "connecting to b:8883"), false},
      {Event(EventKind::kBroker, "b:8883 away: refused", kWarn), false},
      {Event(EventKind::kBroker, "b:8883 away: no route", kWarn), true},
      {Event(EventKind::kBroker, "connected to b:8883", kNote), true},
      {Event(EventKind::kBroker, "b:8883 away: refused", kWarn), true}}},
    {"AFailingSaveUntilOneWorks",
     {{Event(EventKind::kFailure, "Disk full.", kErr), true},
      {Event(EventKind::kFailure, "Disk full.", kErr), false},
      {Event(EventKind::kSave, "saved"), true},
      {Event(EventKind::kFailure, "Disk full.", kErr), true}}},
    {"ARefusedConfigurationOnce",
     {{Event(EventKind::kConfiguration, "station.ini: port/field: is empty",
             kErr),
       true},
      {Event(EventKind::kConfiguration, "station.ini: port/field: is empty",
             kErr),
       false},
      {Event(EventKind::kConfiguration, "read again", kNote), true}}},
    {"ANewRunTellsTroubleAgain",
     {{Event(EventKind::kLineLost, "line lost", kWarn), true},
      {Event(EventKind::kRunStart, "STARTS kontroles"), true},
      {Event(EventKind::kLineLost, "line lost", kWarn), true}}},
};
// The names become part of the test names, so googletest needs them unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(EventLog, Gate, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                           return std::string(info.param.name);
                         });

// A day of one report a second, a save every six hours: only the run's
// start, its saves and its stop.
TEST(GateOverADay, LeavesNoEntryPerLine) {
  EventLogGate gate;
  int passed = 0;
  // Pass gives a bool, which adds 1 for an event let through and 0 for one held back.
  const auto pass = [&](const JournalEvent& e) { passed += gate.Pass(e); };
  pass(Event(EventKind::kRunStart, "STARTS kontroles"));
  for (int second = 1; second <= 24 * 3600; ++second) {
    // The second at the end makes every text different, so a gate that only dropped repeated texts
    // would let all 86400 through; the kind has to decide.
    pass(Event(EventKind::kInputChange,
               "NDP2  " + std::string(second % 2 ? "Ieslegts." : "Izslegts.") +
                   "  " + std::to_string(second)));
    // True at 21600, 43200, 64800 and 86400; the last needs the loop's <=.
    if (second % (6 * 3600) == 0) pass(Event(EventKind::kSave, "saved"));
  }
  pass(Event(EventKind::kRunStop, "run stopped"));
  // One start, four saves with the same text, one stop: 6.
  EXPECT_EQ(passed, 1 + 4 + 1);
}

}  // namespace
