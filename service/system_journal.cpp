/*
 * Turns one JournalEvent into the two forms it can leave in: structured NAME=value fields, and
 * prefixed plain lines for standard error. Both are built from the event alone; nothing is sent
 * here, the caller writes what it gets back. The fields carry the message whole, while the plain
 * form cuts it at its line breaks, because a prefix counts for one line only.
 */
#include "service/system_journal.h"

namespace service {

const char* EventKindName(EventKind kind) {
  switch (kind) {
    case EventKind::kRunStart:
      return "run-start";
    case EventKind::kRunStop:
      return "run-stop";
    case EventKind::kControlStart:
      return "control-start";
    case EventKind::kControlStop:
      return "control-stop";
    case EventKind::kInputChange:
      return "input-change";
    case EventKind::kDump:
      return "dump";
    case EventKind::kLine:
      return "line";
    case EventKind::kLineLost:
      return "line-lost";
    case EventKind::kLineBack:
      return "line-back";
    case EventKind::kSave:
      return "save";
    case EventKind::kRecovery:
      return "recovery";
    case EventKind::kConfiguration:
      return "configuration";
    case EventKind::kBroker:
      return "broker";
    case EventKind::kFailure:
      return "failure";
  }
  // Reached only by a value outside the enumerators.
  return "line";
}

std::string StandardErrorLines(const JournalEvent& event) {
  // Appended piece by piece: g++ 12 at -O3 takes "<" + std::string for
  // an overlapping copy (-Wrestrict).
  std::string prefix = "<";
  // A warning of station S1 gives "<4>S1: ", without a station name just "<4>".
  prefix += std::to_string(static_cast<int>(event.priority));
  prefix += '>';
  if (!event.station.empty()) {
    prefix += event.station;
    prefix += ": ";
  }
  std::string out;
  std::size_t from = 0;
  // "a\nb" gives "a" from 0, "b" from 2, then from = 4 passes the size 3 and ends the loop. An
  // empty message takes one turn and adds nothing.
  while (from <= event.message.size()) {
    std::size_t end = event.message.find('\n', from);
    if (end == std::string::npos) end = event.message.size();
    std::string line = event.message.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A separator line of the log (" ") says nothing here.
    if (line.find_first_not_of(" \t") != std::string::npos)
      out += prefix + line + '\n';
    from = end + 1;
  }
  return out;
}

std::vector<std::string> JournalFields(const JournalEvent& event) {
  std::vector<std::string> fields;
  fields.push_back("MESSAGE=" + event.message);
  fields.push_back("PRIORITY=" +
                   std::to_string(static_cast<int>(event.priority)));
  fields.push_back("SYSLOG_IDENTIFIER=relay-monitord");
  fields.push_back(std::string("RELAY_EVENT=") + EventKindName(event.kind));
  if (!event.station.empty())
    fields.push_back("RELAY_STATION=" + event.station);
  if (event.input) {
    fields.push_back("RELAY_INPUT=" + std::to_string(*event.input));
    fields.push_back("RELAY_INPUT_NAME=" + event.inputName);
  }
  // Asks whether a state is set, not its value: state 0 is written too.
  if (event.state)
    fields.push_back("RELAY_STATE=" + std::to_string(*event.state));
  if (!event.file.empty()) fields.push_back("RELAY_FILE=" + event.file);
  if (!event.port.empty()) fields.push_back("RELAY_PORT=" + event.port);
  return fields;
}

}  // namespace service
