// The run's state machine: for each state and event, the state it leads to
// and the actions of the step in their order, a row a case.
#include "station/run_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace station;

Step StepOf(Action a) { return Step{a}; }
Step Save(SaveReason r) { return Step{Action::kSave, r}; }

// A machine brought into `state` by the events that lead there.
RunMachine MachineIn(RunState state,
                     RunState beforeClosing = RunState::kRunning) {
  RunMachine m;
  const Facts none;
  switch (state) {
    case RunState::kIdle:
      break;
    case RunState::kRunning:
      m.Advance(RunEvent::kStartCom, none);
      break;
    case RunState::kWaiting:
      m.Advance(RunEvent::kStartComWaiting, none);
      break;
    case RunState::kClosing:
      if (beforeClosing == RunState::kRunning)
        m.Advance(RunEvent::kStartCom, none);
      if (beforeClosing == RunState::kWaiting)
        m.Advance(RunEvent::kStartComWaiting, none);
      m.Advance(RunEvent::kCloseAsked, none);
      m.Advance(RunEvent::kSaveFailed, none);
      break;
    case RunState::kClosed:
      m.Advance(RunEvent::kCloseAsked, none);
      m.Advance(RunEvent::kClosingSaved, none);
      break;
  }
  EXPECT_EQ(m.State(), state);
  return m;
}

Facts With(bool clear, bool reconnect, bool unsaved, bool lossSave,
           bool going) {
  return Facts{clear, reconnect, unsaved, lossSave, going};
}
const Facts kPlain = With(false, true, false, false, false);
const Facts kClear = With(true, true, true, false, false);
const Facts kUnsaved = With(false, true, true, false, true);
const Facts kLossSaves = With(false, true, true, true, true);
const Facts kNoReconnect = With(false, false, true, false, true);
const Facts kGoing = With(false, true, false, false, true);

struct Row {
  RunState from;
  RunEvent event;
  Facts facts;
  RunState to;
  std::vector<Step> steps;
  RunState beforeClosing = RunState::kRunning;  // for rows from kClosing
};

std::string Steps(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& s : steps) text += ToString(s) + "; ";
  return text;
}

const std::vector<Step> kClosingARun = {
    StepOf(Action::kEnterState),   StepOf(Action::kDeliverQueue),
    Save(SaveReason::kClosing),    StepOf(Action::kStopTimers),
    StepOf(Action::kClosePort),    StepOf(Action::kDeliverQueue),
    Save(SaveReason::kClosingRest)};

const Row kRows[] = {
    // Start COM.
    {RunState::kIdle,
     RunEvent::kStartCom,
     kPlain,
     RunState::kRunning,
     {StepOf(Action::kArmAutoSave), StepOf(Action::kAppendStartLine),
      StepOf(Action::kEnterState)}},
    {RunState::kRunning, RunEvent::kStartCom, kPlain, RunState::kRunning, {}},
    {RunState::kClosed, RunEvent::kStartCom, kPlain, RunState::kClosed, {}},
    {RunState::kClosing, RunEvent::kStartCom, kPlain, RunState::kClosing, {}},
    // A port not there yet at launch: a run that waits, and a loss that
    // saves only without a working journal.
    {RunState::kIdle,
     RunEvent::kStartComWaiting,
     kLossSaves,
     RunState::kWaiting,
     {StepOf(Action::kArmAutoSave), StepOf(Action::kAppendStartLine),
      StepOf(Action::kEnterState), StepOf(Action::kAppendLostLine),
      StepOf(Action::kStartRetry), Save(SaveReason::kLineLost)}},
    {RunState::kIdle,
     RunEvent::kStartComWaiting,
     kUnsaved,
     RunState::kWaiting,
     {StepOf(Action::kArmAutoSave), StepOf(Action::kAppendStartLine),
      StepOf(Action::kEnterState), StepOf(Action::kAppendLostLine),
      StepOf(Action::kStartRetry)}},
    // Stop COM: the port closes and the state is shown before the save, so
    // that a failed save leaves the run ended.
    {RunState::kRunning,
     RunEvent::kStopCom,
     kUnsaved,
     RunState::kIdle,
     {StepOf(Action::kStopTimers), StepOf(Action::kClosePort),
      StepOf(Action::kEnterState), Save(SaveReason::kStopCom)}},
    {RunState::kWaiting,
     RunEvent::kStopCom,
     kUnsaved,
     RunState::kIdle,
     {StepOf(Action::kStopTimers), StepOf(Action::kClosePort),
      StepOf(Action::kEnterState), Save(SaveReason::kStopCom)}},
    {RunState::kIdle, RunEvent::kStopCom, kUnsaved, RunState::kIdle, {}},
    // The Save button and the timer: the views are emptied after the save
    // only when the box says so; Stop COM never empties them.
    {RunState::kIdle,
     RunEvent::kSave,
     kClear,
     RunState::kIdle,
     {Save(SaveReason::kSaveButton), StepOf(Action::kClearViews)}},
    {RunState::kRunning,
     RunEvent::kSave,
     kUnsaved,
     RunState::kRunning,
     {Save(SaveReason::kSaveButton)}},
    {RunState::kWaiting,
     RunEvent::kAutoSaveTick,
     kClear,
     RunState::kWaiting,
     {Save(SaveReason::kAutoSave), StepOf(Action::kClearViews)}},
    {RunState::kRunning,
     RunEvent::kAutoSaveTick,
     kUnsaved,
     RunState::kRunning,
     {Save(SaveReason::kAutoSave)}},
    // A read failure: with reconnect the run waits; the loss saves last.
    {RunState::kRunning,
     RunEvent::kReadFailed,
     kLossSaves,
     RunState::kWaiting,
     {StepOf(Action::kClosePort), StepOf(Action::kDeliverQueue),
      StepOf(Action::kEnterState), StepOf(Action::kAppendLostLine),
      StepOf(Action::kStartRetry), Save(SaveReason::kLineLost)}},
    {RunState::kRunning,
     RunEvent::kReadFailed,
     kUnsaved,
     RunState::kWaiting,
     {StepOf(Action::kClosePort), StepOf(Action::kDeliverQueue),
      StepOf(Action::kEnterState), StepOf(Action::kAppendLostLine),
      StepOf(Action::kStartRetry)}},
    // Without reconnect the run ends as by Stop COM, queue and all.
    {RunState::kRunning,
     RunEvent::kReadFailed,
     kNoReconnect,
     RunState::kIdle,
     {StepOf(Action::kStopTimers), StepOf(Action::kClosePort),
      StepOf(Action::kEnterState), StepOf(Action::kDeliverQueue),
      Save(SaveReason::kReadFailed)}},
    {RunState::kWaiting,
     RunEvent::kReadFailed,
     kLossSaves,
     RunState::kWaiting,
     {}},
    {RunState::kIdle, RunEvent::kReadFailed, kLossSaves, RunState::kIdle, {}},
    // The retries of a waiting run.
    {RunState::kWaiting,
     RunEvent::kRetryOpened,
     kGoing,
     RunState::kRunning,
     {StepOf(Action::kStopRetry), StepOf(Action::kAppendBackLine),
      StepOf(Action::kEnterState)}},
    {RunState::kWaiting,
     RunEvent::kRetryFailed,
     kGoing,
     RunState::kWaiting,
     {}},
    {RunState::kRunning,
     RunEvent::kRetryOpened,
     kGoing,
     RunState::kRunning,
     {StepOf(Action::kStopRetry)}},
    {RunState::kIdle,
     RunEvent::kRetryFailed,
     kPlain,
     RunState::kIdle,
     {StepOf(Action::kStopRetry)}},
    // Closing: idle saves only what is unsaved; a run delivers what the
    // reader queued, saves with the run going, ends, and saves the rest.
    {RunState::kIdle,
     RunEvent::kCloseAsked,
     kPlain,
     RunState::kClosing,
     {StepOf(Action::kEnterState)}},
    {RunState::kIdle,
     RunEvent::kCloseAsked,
     kClear,
     RunState::kClosing,
     {StepOf(Action::kEnterState), Save(SaveReason::kClosing)}},
    {RunState::kRunning, RunEvent::kCloseAsked, kUnsaved, RunState::kClosing,
     kClosingARun},
    {RunState::kWaiting, RunEvent::kClosingSignal, kGoing, RunState::kClosing,
     kClosingARun},
    {RunState::kClosing,
     RunEvent::kClosingSaved,
     kPlain,
     RunState::kClosed,
     {StepOf(Action::kStopTimers), StepOf(Action::kEnterState)}},
    // A save of the closing failed: the operator is asked; "stay" goes back
    // to the run if it still goes, "close" ends it.
    {RunState::kClosing,
     RunEvent::kSaveFailed,
     kGoing,
     RunState::kClosing,
     {StepOf(Action::kAskOperator)}},
    {RunState::kClosing,
     RunEvent::kStay,
     kGoing,
     RunState::kRunning,
     {StepOf(Action::kEnterState)}},
    {RunState::kClosing,
     RunEvent::kStay,
     kGoing,
     RunState::kWaiting,
     {StepOf(Action::kEnterState)},
     RunState::kWaiting},
    {RunState::kClosing,
     RunEvent::kStay,
     kPlain,
     RunState::kIdle,
     {StepOf(Action::kEnterState)}},
    {RunState::kClosing,
     RunEvent::kCloseUnsaved,
     kGoing,
     RunState::kClosed,
     {StepOf(Action::kStopTimers), StepOf(Action::kClosePort),
      StepOf(Action::kDeliverQueue), StepOf(Action::kEnterState)}},
    {RunState::kClosing,
     RunEvent::kCloseUnsaved,
     kPlain,
     RunState::kClosed,
     {StepOf(Action::kStopTimers), StepOf(Action::kEnterState)}},
    // Closed is the end.
    {RunState::kClosed, RunEvent::kCloseAsked, kUnsaved, RunState::kClosed, {}},
    {RunState::kClosed,
     RunEvent::kAutoSaveTick,
     kUnsaved,
     RunState::kClosed,
     {}},
};

TEST(RunMachine, EachStateAndEventGivesItsStateAndItsActionsInOrder) {
  for (const Row& row : kRows) {
    RunMachine m = MachineIn(row.from, row.beforeClosing);
    SCOPED_TRACE(ToString(row.from) + " + " + ToString(row.event));
    const Transition t = m.Advance(row.event, row.facts);
    EXPECT_EQ(ToString(t.to), ToString(row.to));
    EXPECT_EQ(Steps(t.steps), Steps(row.steps));
    EXPECT_EQ(m.State(), row.to);
  }
}

// Next tells a step without taking it; Take takes that same step.
TEST(RunMachine, NextOnlyLooksTakeMoves) {
  RunMachine m = MachineIn(RunState::kRunning);
  const Transition looked = m.Next(RunEvent::kStopCom, kUnsaved);
  EXPECT_EQ(looked.to, RunState::kIdle);
  EXPECT_EQ(m.State(), RunState::kRunning);
  EXPECT_EQ(m.Advance(RunEvent::kStopCom, kUnsaved), looked);
  EXPECT_EQ(m.State(), RunState::kIdle);
}

}  // namespace
