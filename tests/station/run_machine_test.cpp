// The run's state machine: for each state and event, the state it leads to
// and the actions of the step in their order, a row a case.
#include "station/run_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace station;
using A = Action;
using E = RunEvent;
using S = RunState;
using R = SaveReason;

Step Do(Action a) { return Step{a}; }
Step Save(SaveReason r) { return Step{A::kSave, r}; }

// A machine brought into `state` by the events that lead there.
RunMachine In(S state, S beforeClosing = S::kRunning) {
  RunMachine m;
  const Facts none;
  switch (state) {
    case S::kIdle:
      break;
    case S::kRunning:
      m.Advance(E::kStartCom, none);
      break;
    case S::kWaiting:
      m.Advance(E::kStartComWaiting, none);
      break;
    case S::kClosing:
      if (beforeClosing == S::kRunning) m.Advance(E::kStartCom, none);
      if (beforeClosing == S::kWaiting) m.Advance(E::kStartComWaiting, none);
      m.Advance(E::kCloseAsked, none);
      m.Advance(E::kSaveFailed, none);
      break;
    case S::kClosed:
      m.Advance(E::kCloseAsked, none);
      m.Advance(E::kClosingSaved, none);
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
  S from;
  E event;
  Facts facts;
  S to;
  std::vector<Step> steps;
  S beforeClosing = S::kRunning;  // for rows from kClosing
};

std::string Steps(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& s : steps) text += ToString(s) + "; ";
  return text;
}

const std::vector<Step> kClosingARun = {
    Do(A::kEnterState),   Do(A::kDeliverQueue), Save(R::kClosing),
    Do(A::kStopTimers),   Do(A::kClosePort),    Do(A::kDeliverQueue),
    Save(R::kClosingRest)};

const Row kRows[] = {
    // Start COM.
    {S::kIdle,
     E::kStartCom,
     kPlain,
     S::kRunning,
     {Do(A::kArmAutoSave), Do(A::kAppendStartLine), Do(A::kEnterState)}},
    {S::kRunning, E::kStartCom, kPlain, S::kRunning, {}},
    {S::kClosed, E::kStartCom, kPlain, S::kClosed, {}},
    {S::kClosing, E::kStartCom, kPlain, S::kClosing, {}},
    // A port not there yet at launch: a run that waits, and a loss that
    // saves only without a working journal.
    {S::kIdle,
     E::kStartComWaiting,
     kLossSaves,
     S::kWaiting,
     {Do(A::kArmAutoSave), Do(A::kAppendStartLine), Do(A::kEnterState),
      Do(A::kAppendLostLine), Do(A::kStartRetry), Save(R::kLineLost)}},
    {S::kIdle,
     E::kStartComWaiting,
     kUnsaved,
     S::kWaiting,
     {Do(A::kArmAutoSave), Do(A::kAppendStartLine), Do(A::kEnterState),
      Do(A::kAppendLostLine), Do(A::kStartRetry)}},
    // Stop COM: the port closes and the state is shown before the save, so
    // that a failed save leaves the run ended.
    {S::kRunning,
     E::kStopCom,
     kUnsaved,
     S::kIdle,
     {Do(A::kStopTimers), Do(A::kClosePort), Do(A::kEnterState),
      Save(R::kStopCom)}},
    {S::kWaiting,
     E::kStopCom,
     kUnsaved,
     S::kIdle,
     {Do(A::kStopTimers), Do(A::kClosePort), Do(A::kEnterState),
      Save(R::kStopCom)}},
    {S::kIdle, E::kStopCom, kUnsaved, S::kIdle, {}},
    // The Save button and the timer: the views are emptied after the save
    // only when the box says so; Stop COM never empties them.
    {S::kIdle,
     E::kSave,
     kClear,
     S::kIdle,
     {Save(R::kSaveButton), Do(A::kClearViews)}},
    {S::kRunning, E::kSave, kUnsaved, S::kRunning, {Save(R::kSaveButton)}},
    {S::kWaiting,
     E::kAutoSaveTick,
     kClear,
     S::kWaiting,
     {Save(R::kAutoSave), Do(A::kClearViews)}},
    {S::kRunning,
     E::kAutoSaveTick,
     kUnsaved,
     S::kRunning,
     {Save(R::kAutoSave)}},
    // A read failure: with reconnect the run waits; the loss saves last.
    {S::kRunning,
     E::kReadFailed,
     kLossSaves,
     S::kWaiting,
     {Do(A::kClosePort), Do(A::kDeliverQueue), Do(A::kEnterState),
      Do(A::kAppendLostLine), Do(A::kStartRetry), Save(R::kLineLost)}},
    {S::kRunning,
     E::kReadFailed,
     kUnsaved,
     S::kWaiting,
     {Do(A::kClosePort), Do(A::kDeliverQueue), Do(A::kEnterState),
      Do(A::kAppendLostLine), Do(A::kStartRetry)}},
    // Without reconnect the run ends as by Stop COM, queue and all.
    {S::kRunning,
     E::kReadFailed,
     kNoReconnect,
     S::kIdle,
     {Do(A::kStopTimers), Do(A::kClosePort), Do(A::kEnterState),
      Do(A::kDeliverQueue), Save(R::kReadFailed)}},
    {S::kWaiting, E::kReadFailed, kLossSaves, S::kWaiting, {}},
    {S::kIdle, E::kReadFailed, kLossSaves, S::kIdle, {}},
    // The retries of a waiting run.
    {S::kWaiting,
     E::kRetryOpened,
     kGoing,
     S::kRunning,
     {Do(A::kStopRetry), Do(A::kAppendBackLine), Do(A::kEnterState)}},
    {S::kWaiting, E::kRetryFailed, kGoing, S::kWaiting, {}},
    {S::kRunning, E::kRetryOpened, kGoing, S::kRunning, {Do(A::kStopRetry)}},
    {S::kIdle, E::kRetryFailed, kPlain, S::kIdle, {Do(A::kStopRetry)}},
    // Closing: idle saves only what is unsaved; a run delivers what the
    // reader queued, saves with the run going, ends, and saves the rest.
    {S::kIdle, E::kCloseAsked, kPlain, S::kClosing, {Do(A::kEnterState)}},
    {S::kIdle,
     E::kCloseAsked,
     kClear,
     S::kClosing,
     {Do(A::kEnterState), Save(R::kClosing)}},
    {S::kRunning, E::kCloseAsked, kUnsaved, S::kClosing, kClosingARun},
    {S::kWaiting, E::kClosingSignal, kGoing, S::kClosing, kClosingARun},
    {S::kClosing,
     E::kClosingSaved,
     kPlain,
     S::kClosed,
     {Do(A::kStopTimers), Do(A::kEnterState)}},
    // A save of the closing failed: the operator is asked; "stay" goes back
    // to the run if it still goes, "close" ends it.
    {S::kClosing, E::kSaveFailed, kGoing, S::kClosing, {Do(A::kAskOperator)}},
    {S::kClosing, E::kStay, kGoing, S::kRunning, {Do(A::kEnterState)}},
    {S::kClosing,
     E::kStay,
     kGoing,
     S::kWaiting,
     {Do(A::kEnterState)},
     S::kWaiting},
    {S::kClosing, E::kStay, kPlain, S::kIdle, {Do(A::kEnterState)}},
    {S::kClosing,
     E::kCloseUnsaved,
     kGoing,
     S::kClosed,
     {Do(A::kStopTimers), Do(A::kClosePort), Do(A::kDeliverQueue),
      Do(A::kEnterState)}},
    {S::kClosing,
     E::kCloseUnsaved,
     kPlain,
     S::kClosed,
     {Do(A::kStopTimers), Do(A::kEnterState)}},
    // Closed is the end.
    {S::kClosed, E::kCloseAsked, kUnsaved, S::kClosed, {}},
    {S::kClosed, E::kAutoSaveTick, kUnsaved, S::kClosed, {}},
};

TEST(RunMachine, EachStateAndEventGivesItsStateAndItsActionsInOrder) {
  for (const Row& row : kRows) {
    RunMachine m = In(row.from, row.beforeClosing);
    SCOPED_TRACE(ToString(row.from) + " + " + ToString(row.event));
    const Transition t = m.Advance(row.event, row.facts);
    EXPECT_EQ(ToString(t.to), ToString(row.to));
    EXPECT_EQ(Steps(t.steps), Steps(row.steps));
    EXPECT_EQ(m.State(), row.to);
  }
}

// Next tells a step without taking it; Take takes that same step.
TEST(RunMachine, NextOnlyLooksTakeMoves) {
  RunMachine m = In(S::kRunning);
  const Transition looked = m.Next(E::kStopCom, kUnsaved);
  EXPECT_EQ(looked.to, S::kIdle);
  EXPECT_EQ(m.State(), S::kRunning);
  EXPECT_EQ(m.Advance(E::kStopCom, kUnsaved), looked);
  EXPECT_EQ(m.State(), S::kIdle);
}

}  // namespace
