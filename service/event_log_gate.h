// Which of a station's events an operator's event log gets (Windows' event
// log): the ones someone acts on, each once. The run's start and stop,
// saves, a lost and a returning line, recoveries, a refused configuration,
// the broker's refusals and its return, failures. The log's own lines
// (reports, input changes, memory dumps) stay in the log files; a trouble
// told again in the same words (a broker refusing each retry, a save
// failing at every tick) is told once until it changes or ends.
#pragma once

#include <map>
#include <string>

#include "service/system_journal.h"

namespace service {

class EventLogGate {
 public:
  // Whether `event` goes to the event log; remembers what went.
  bool Pass(const JournalEvent& event);

 private:
  // The last text told of each kind that can repeat.
  std::map<EventKind, std::string> told_;
};

}  // namespace service
