#include "station/run_machine.h"

namespace station {

namespace {

using A = Action;
using E = RunEvent;
using S = RunState;

Step StepOf(Action action) { return Step{action}; }
Step SaveFor(SaveReason reason) { return Step{A::kSave, reason}; }

bool Going(S s) { return s == S::kRunning || s == S::kWaiting; }

// The save the operator asked (the Save button, the timer), then the views
// are emptied when the box says so; a failed save empties nothing.
std::vector<Step> SaveAndClear(SaveReason reason, const Facts& f) {
  std::vector<Step> steps{SaveFor(reason)};
  if (f.clearAfterSave) steps.push_back(StepOf(A::kClearViews));
  return steps;
}

// Closing from a state that is not closing yet: what the reader queued and
// the unsaved lines, with the run going; then the run's end and only what
// came after (the chunk the reader was gathering). Each line is saved once.
Transition Closing(S from, const Facts& f) {
  Transition t{S::kClosing, {StepOf(A::kEnterState)}};
  if (Going(from)) t.steps.push_back(StepOf(A::kDeliverQueue));
  if (f.unsaved || Going(from)) {
    t.steps.push_back(SaveFor(SaveReason::kClosing));
  }
  if (Going(from)) {
    t.steps.push_back(StepOf(A::kStopTimers));
    t.steps.push_back(StepOf(A::kClosePort));
    t.steps.push_back(StepOf(A::kDeliverQueue));
    t.steps.push_back(SaveFor(SaveReason::kClosingRest));
  }
  return t;
}

}  // namespace

Transition RunMachine::Next(RunEvent event, const Facts& f) const {
  const S s = state_;
  const Transition stay{s, {}};
  if (s == S::kClosed) return stay;
  if (s == S::kClosing) {
    switch (event) {
      case E::kClosingSaved:
        return {S::kClosed, {StepOf(A::kStopTimers), StepOf(A::kEnterState)}};
      case E::kSaveFailed:
        return {S::kClosing, {StepOf(A::kAskOperator)}};
      case E::kStay:
        return {f.runGoing ? beforeClosing_ : S::kIdle,
                {StepOf(A::kEnterState)}};
      case E::kCloseUnsaved: {
        Transition t{S::kClosed, {StepOf(A::kStopTimers)}};
        if (f.runGoing) {
          t.steps.push_back(StepOf(A::kClosePort));
          t.steps.push_back(StepOf(A::kDeliverQueue));
        }
        t.steps.push_back(StepOf(A::kEnterState));
        return t;
      }
      default:
        return stay;
    }
  }
  switch (event) {
    case E::kStartCom:
      if (s != S::kIdle) return stay;
      return {S::kRunning,
              {StepOf(A::kArmAutoSave), StepOf(A::kAppendStartLine),
               StepOf(A::kEnterState)}};
    case E::kStartComWaiting: {
      if (s != S::kIdle) return stay;
      Transition t{S::kWaiting,
                   {StepOf(A::kArmAutoSave), StepOf(A::kAppendStartLine),
                    StepOf(A::kEnterState), StepOf(A::kAppendLostLine),
                    StepOf(A::kStartRetry)}};
      // The start line is new: a loss saves it unless the journal keeps it.
      if (f.lossSaveDue) t.steps.push_back(SaveFor(SaveReason::kLineLost));
      return t;
    }
    case E::kStopCom:
      if (!Going(s)) return stay;
      return {S::kIdle,
              {StepOf(A::kStopTimers), StepOf(A::kClosePort),
               StepOf(A::kEnterState), SaveFor(SaveReason::kStopCom)}};
    case E::kSave:
      return {s, SaveAndClear(SaveReason::kSaveButton, f)};
    case E::kAutoSaveTick:  // armed only in a run; a tick saves as it comes
      return {s, SaveAndClear(SaveReason::kAutoSave, f)};
    case E::kReadFailed: {
      if (s != S::kRunning) return stay;  // a failure of a closed port
      if (!f.reconnect) {
        // The run ends and its lines are on disk before anyone is told:
        // nobody may be there to press OK for hours.
        return {S::kIdle,
                {StepOf(A::kStopTimers), StepOf(A::kClosePort),
                 StepOf(A::kEnterState), StepOf(A::kDeliverQueue),
                 SaveFor(SaveReason::kReadFailed)}};
      }
      Transition t{S::kWaiting,
                   {StepOf(A::kClosePort), StepOf(A::kDeliverQueue),
                    StepOf(A::kEnterState), StepOf(A::kAppendLostLine),
                    StepOf(A::kStartRetry)}};
      // Last, so that a save that fails leaves the run waiting.
      if (f.lossSaveDue) t.steps.push_back(SaveFor(SaveReason::kLineLost));
      return t;
    }
    case E::kRetryOpened:
      if (s != S::kWaiting) return {s, {StepOf(A::kStopRetry)}};
      return {S::kRunning,
              {StepOf(A::kStopRetry), StepOf(A::kAppendBackLine),
               StepOf(A::kEnterState)}};
    case E::kRetryFailed:
      if (s != S::kWaiting) return {s, {StepOf(A::kStopRetry)}};
      return stay;  // the next tick tries again
    case E::kCloseAsked:
    case E::kClosingSignal:
      return Closing(s, f);
    default:
      return stay;
  }
}

Transition RunMachine::Advance(RunEvent event, const Facts& facts) {
  Transition t = Next(event, facts);
  if (t.to == S::kClosing && state_ != S::kClosing) beforeClosing_ = state_;
  state_ = t.to;
  return t;
}

std::string ToString(RunState state) {
  switch (state) {
    case S::kIdle:
      return "idle";
    case S::kRunning:
      return "running";
    case S::kWaiting:
      return "waiting";
    case S::kClosing:
      return "closing";
    case S::kClosed:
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
  if (step.action == A::kSave) {
    text += std::string("(") + reasons[static_cast<int>(step.reason)] + ")";
  }
  return text;
}

}  // namespace station
