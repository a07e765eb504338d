// The run of a station as a state machine: which state an event leads to,
// and the actions of that step, in the order they run. Plain C++, so that
// every transition is a row of a table test; the station carries the
// actions out.
#pragma once

#include <string>
#include <vector>

namespace station {

enum class RunState {
  kIdle,     // no run: the port is closed
  kRunning,  // the port is open and read
  kWaiting,  // a run whose line went: the port is tried again
  kClosing,  // closing was asked: its saves, or the answer to a failed one
  kClosed,   // the station has closed: nothing runs any more
};

enum class RunEvent {
  kStartCom,         // Start COM: the port opened
  kStartComWaiting,  // Start COM at launch: the port is not there yet
  kStopCom,
  kSave,           // the Save button
  kAutoSaveTick,   // the auto-save timer
  kReadFailed,     // the reader failed during a run
  kRetryOpened,    // the waiting run's port opened again
  kRetryFailed,    // and did not
  kCloseAsked,     // the window's close, or the service's stop
  kClosingSignal,  // SIGTERM, SIGHUP, SIGINT, the console's close
  kClosingSaved,   // the saves of the closing are done
  kSaveFailed,     // a save of the closing failed
  kStay,           // the operator's answer: stay, the run goes on
  kCloseUnsaved,   // the operator's answer: close without saving
};

// Why a save is made; each reason is one caller of the one save.
enum class SaveReason {
  kStopCom,
  kSaveButton,
  kAutoSave,
  kLineLost,
  kReadFailed,   // reconnect off: the run ended with the failure
  kClosing,      // the unsaved lines, the run still going
  kClosingRest,  // only the lines that came after the closing's first save
};

enum class Action {
  kArmAutoSave,      // the auto-save timer, with the period of Start COM
  kAppendStartLine,  // the run's start line
  kAppendLostLine,   // the line went, and why
  kAppendBackLine,   // the line came back, and how long it was away
  kStartRetry,       // the reconnect timer
  kStopRetry,        // the reconnect timer only
  kStopTimers,       // both timers
  kClosePort,
  kDeliverQueue,  // the chunks the reader still queued, handed over now
  kEnterState,    // the new state is told (buttons, prompt, lamps)
  kSave,          // the one save, with its reason
  kClearViews,    // the log and the trace, after a save the operator asked
  kAskOperator,   // a closing save failed: stay, or close unsaved?
};

struct Step {
  Action action;
  SaveReason reason = SaveReason::kSaveButton;  // of kSave
  bool operator==(const Step&) const = default;
};

// What the step depends on besides the state, read at the event.
struct Facts {
  bool clearAfterSave = false;  // CheckBox1
  bool reconnect = true;        // CheckBox2
  bool unsaved = false;         // lines no save has written
  // A loss saves: no working journal keeps the lines, and no loss saved
  // within the last auto-save period.
  bool lossSaveDue = false;
  bool runGoing = false;  // the port is open, or the run waits for it
  bool operator==(const Facts&) const = default;
};

struct Transition {
  RunState to;
  std::vector<Step> steps;
  bool operator==(const Transition&) const = default;
};

class RunMachine {
 public:
  RunState State() const { return state_; }
  // The state and actions of `event` from the current state; an event that
  // does not belong to the state leaves it, with no action.
  Transition Next(RunEvent event, const Facts& facts) const;
  // Takes the step: the machine is in its new state.
  Transition Advance(RunEvent event, const Facts& facts);

 private:
  RunState state_ = RunState::kIdle;
  RunState beforeClosing_ = RunState::kIdle;  // where a "stay" goes back
};

// For test failures and traces.
std::string ToString(RunState state);
std::string ToString(RunEvent event);
std::string ToString(const Step& step);

}  // namespace station
