#include "station/run_machine.h"

namespace station {

namespace {

Step StepOf(Action action) { return Step{action}; }
Step SaveFor(SaveReason reason) { return Step{Action::kSave, reason}; }

bool Going(RunState s) {
  return s == RunState::kRunning || s == RunState::kWaiting;
}

// The save the operator asked (the Save button, the timer), then the views
// are emptied when the box says so; a failed save empties nothing.
std::vector<Step> SaveAndClear(SaveReason reason, const Facts& f) {
  std::vector<Step> steps{SaveFor(reason)};
  if (f.clearAfterSave) steps.push_back(StepOf(Action::kClearViews));
  return steps;
}

// Closing from a state that is not closing yet: what the reader queued and
// the unsaved lines, with the run going; then the run's end and only what
// came after (the chunk the reader was gathering). Each line is saved once.
Transition Closing(RunState from, const Facts& f) {
  Transition t{RunState::kClosing, {StepOf(Action::kEnterState)}};
  if (Going(from)) t.steps.push_back(StepOf(Action::kDeliverQueue));
  if (f.unsaved || Going(from)) {
    t.steps.push_back(SaveFor(SaveReason::kClosing));
  }
  if (Going(from)) {
    t.steps.push_back(StepOf(Action::kStopTimers));
    t.steps.push_back(StepOf(Action::kClosePort));
    t.steps.push_back(StepOf(Action::kDeliverQueue));
    t.steps.push_back(SaveFor(SaveReason::kClosingRest));
  }
  return t;
}

}  // namespace

Transition RunMachine::Next(RunEvent event, const Facts& f) const {
  const RunState s = state_;
  const Transition stay{s, {}};
  if (s == RunState::kClosed) return stay;
  if (s == RunState::kClosing) {
    switch (event) {
      case RunEvent::kClosingSaved:
        return {RunState::kClosed,
                {StepOf(Action::kStopTimers), StepOf(Action::kEnterState)}};
      case RunEvent::kSaveFailed:
        return {RunState::kClosing, {StepOf(Action::kAskOperator)}};
      case RunEvent::kStay:
        return {f.runGoing ? beforeClosing_ : RunState::kIdle,
                {StepOf(Action::kEnterState)}};
      case RunEvent::kCloseUnsaved: {
        Transition t{RunState::kClosed, {StepOf(Action::kStopTimers)}};
        if (f.runGoing) {
          t.steps.push_back(StepOf(Action::kClosePort));
          t.steps.push_back(StepOf(Action::kDeliverQueue));
        }
        t.steps.push_back(StepOf(Action::kEnterState));
        return t;
      }
      default:
        return stay;
    }
  }
  switch (event) {
    case RunEvent::kStartCom:
      if (s != RunState::kIdle) return stay;
      return {RunState::kRunning,
              {StepOf(Action::kArmAutoSave), StepOf(Action::kAppendStartLine),
               StepOf(Action::kEnterState)}};
    case RunEvent::kStartComWaiting: {
      if (s != RunState::kIdle) return stay;
      Transition t{
          RunState::kWaiting,
          {StepOf(Action::kArmAutoSave), StepOf(Action::kAppendStartLine),
           StepOf(Action::kEnterState), StepOf(Action::kAppendLostLine),
           StepOf(Action::kStartRetry)}};
      // The start line is new: a loss saves it unless the journal keeps it.
      if (f.lossSaveDue) t.steps.push_back(SaveFor(SaveReason::kLineLost));
      return t;
    }
    case RunEvent::kStopCom:
      if (!Going(s)) return stay;
      return {RunState::kIdle,
              {StepOf(Action::kStopTimers), StepOf(Action::kClosePort),
               StepOf(Action::kEnterState), SaveFor(SaveReason::kStopCom)}};
    case RunEvent::kSave:
      return {s, SaveAndClear(SaveReason::kSaveButton, f)};
    case RunEvent::kAutoSaveTick:  // armed only in a run; a tick saves as it
                                   // comes
      return {s, SaveAndClear(SaveReason::kAutoSave, f)};
    case RunEvent::kReadFailed: {
      if (s != RunState::kRunning) return stay;  // a failure of a closed port
      if (!f.reconnect) {
        // The run ends and its lines are on disk before anyone is told:
        // nobody may be there to press OK for hours.
        return {RunState::kIdle,
                {StepOf(Action::kStopTimers), StepOf(Action::kClosePort),
                 StepOf(Action::kEnterState), StepOf(Action::kDeliverQueue),
                 SaveFor(SaveReason::kReadFailed)}};
      }
      Transition t{
          RunState::kWaiting,
          {StepOf(Action::kClosePort), StepOf(Action::kDeliverQueue),
           StepOf(Action::kEnterState), StepOf(Action::kAppendLostLine),
           StepOf(Action::kStartRetry)}};
      // Last, so that a save that fails leaves the run waiting.
      if (f.lossSaveDue) t.steps.push_back(SaveFor(SaveReason::kLineLost));
      return t;
    }
    case RunEvent::kRetryOpened:
      if (s != RunState::kWaiting) return {s, {StepOf(Action::kStopRetry)}};
      return {RunState::kRunning,
              {StepOf(Action::kStopRetry), StepOf(Action::kAppendBackLine),
               StepOf(Action::kEnterState)}};
    case RunEvent::kRetryFailed:
      if (s != RunState::kWaiting) return {s, {StepOf(Action::kStopRetry)}};
      return stay;  // the next tick tries again
    case RunEvent::kCloseAsked:
    case RunEvent::kClosingSignal:
      return Closing(s, f);
    default:
      return stay;
  }
}

Transition RunMachine::Advance(RunEvent event, const Facts& facts) {
  Transition t = Next(event, facts);
  if (t.to == RunState::kClosing && state_ != RunState::kClosing)
    beforeClosing_ = state_;
  state_ = t.to;
  return t;
}

std::string ToString(RunState state) {
  switch (state) {
    case RunState::kIdle:
      return "idle";
    case RunState::kRunning:
      return "running";
    case RunState::kWaiting:
      return "waiting";
    case RunState::kClosing:
      return "closing";
    case RunState::kClosed:
      return "closed";
  }
  return "?";
}

std::string ToString(RunEvent event) {
  static const char* const names[] = {
      "Start COM",      "Start COM, port missing",
      "Stop COM",       "Save",
      "auto-save tick", "read failed",
      "retry opened",   "retry failed",
      "close asked",    "closing signal",
      "closing saved",  "save failed",
      "stay",           "close unsaved"};
  return names[static_cast<int>(event)];
}

std::string ToString(const Step& step) {
  static const char* const actions[] = {
      "arm auto-save", "start line",  "lost line",  "back line", "start retry",
      "stop retry",    "stop timers", "close port", "deliver",   "enter",
      "save",          "clear views", "ask"};
  static const char* const reasons[] = {
      "stop", "button", "timer", "lost", "failed", "closing", "closing rest"};
  std::string text = actions[static_cast<int>(step.action)];
  if (step.action == Action::kSave) {
    text += std::string("(") + reasons[static_cast<int>(step.reason)] + ")";
  }
  return text;
}

}  // namespace station
