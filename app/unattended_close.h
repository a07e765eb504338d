// Closing when nobody is there to answer a question: SIGTERM, SIGHUP,
// SIGINT and the end of the desktop session close the window as its close
// button does (the run ends, queued chunks are delivered, unsaved lines are
// saved), except that a failed last save closes without saving: the journal
// keeps those lines for the next start.
#pragma once

#include "app/close_question.h"

class ClosingSignals;
class TForm1;

// The close question of a window that may be closed so. Give Question() to
// the window's options; while Close() runs, the question answers "close
// without saving" itself, otherwise it asks `asked`.
class UnattendedClose {
 public:
  explicit UnattendedClose(CloseQuestion asked = AskCloseWithoutSaving)
      : asked_(std::move(asked)) {}
  UnattendedClose(const UnattendedClose&) = delete;
  UnattendedClose& operator=(const UnattendedClose&) = delete;

  CloseQuestion Question();
  // Closes `form`; returns false when its last save failed.
  bool Close(TForm1& form);

 private:
  CloseQuestion asked_;
  bool closing_ = false;
  bool saved_ = true;
};

// Wires the signals and the session's end to `unattended`.Close(form). After
// a signal the program ends with exit status 128 + the signal's number when
// every line was saved, 1 when the last save failed. `closing` is made
// before the window, so that a signal that comes while the window is being
// made waits for the event loop.
void CloseOnSignalsAndSessionEnd(TForm1& form, UnattendedClose& unattended,
                                 ClosingSignals& closing);
