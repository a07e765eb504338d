// One event of a station for the system journal: the log line as the log
// writes it, and structured fields to find it by (RELAY_STATION=,
// RELAY_INPUT=, RELAY_STATE=, RELAY_EVENT=...). Where no journal listens
// (Windows, a container), the line goes to standard error.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace service {

// syslog's priorities, as the journal files them.
enum class Priority { kError = 3, kWarning = 4, kNotice = 5, kInfo = 6 };

// What kind of event: RELAY_EVENT=.
enum class EventKind {
  kRunStart,
  kRunStop,
  kControlStart,  // the device's control start report: header and listing
  kControlStop,
  kInputChange,
  kDump,  // a memory dump's lines
  kLine,  // a log line of any other kind
  kLineLost,
  kLineBack,
  kSave,
  kRecovery,
  kConfiguration,
  kBroker,  // the plant's broker: connected, away
  kFailure,
};

// RELAY_EVENT='s value: run-start, input-change, line-lost, ...
const char* EventKindName(EventKind kind);

struct JournalEvent {
  std::string message;  // MESSAGE=
  EventKind kind = EventKind::kLine;
  Priority priority = Priority::kInfo;
  std::string station;       // RELAY_STATION=
  std::optional<int> input;  // RELAY_INPUT=, 1 to 16
  std::string inputName;     // RELAY_INPUT_NAME=, when input is set
  std::optional<int> state;  // RELAY_STATE=, 0 or 1
  std::string file;          // RELAY_FILE=: a save's, a recovery's
  std::string port;          // RELAY_PORT=: a lost or found line's
};

// The journal's fields of an event, "NAME=value" each, MESSAGE first.
std::vector<std::string> JournalFields(const JournalEvent& event);

// The event as standard error carries it for a manager that files it in
// the journal (sd-daemon's "<N>" prefix): each line of the message as
// "<priority>station: line", lines with nothing to read left out.
std::string StandardErrorLines(const JournalEvent& event);

// To the system journal; to standard error (StandardErrorLines) when the
// journal cannot be reached.
void WriteJournalEvent(const JournalEvent& event);

// A configuration the service cannot start with, before any station: to
// standard error, which systemd files in the journal itself; as a Windows
// service to the event log too.
void WriteRefusal(const JournalEvent& event);

}  // namespace service
