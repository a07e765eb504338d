#include "service/event_log_gate.h"

namespace service {

bool EventLogGate::Pass(const JournalEvent& event) {
  const auto once = [&](EventKind kind) {
    std::string& told = told_[kind];
    if (told == event.message) return false;
    told = event.message;
    return true;
  };
  switch (event.kind) {
    case EventKind::kControlStart:
    case EventKind::kControlStop:
    case EventKind::kInputChange:
    case EventKind::kDump:
    case EventKind::kLine:
      return false;
    case EventKind::kRunStart:
      told_.clear();
      return true;
    case EventKind::kRunStop:
    case EventKind::kRecovery:
      return true;
    case EventKind::kSave:
      told_.erase(EventKind::kFailure);
      return true;
    case EventKind::kLineLost:
      return once(EventKind::kLineLost);
    case EventKind::kLineBack:
      // Only after a loss that was told.
      return told_.erase(EventKind::kLineLost) > 0;
    case EventKind::kConfiguration:
    case EventKind::kFailure:
      return once(event.kind);
    case EventKind::kBroker:
      // Connecting is no news; a refusal once, the connection after it
      // (and the first one) once.
      if (event.priority == Priority::kInfo) return false;
      return once(EventKind::kBroker);
  }
  return false;
}

}  // namespace service
