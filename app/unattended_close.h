// Closing when nobody is there to answer a question: SIGTERM, SIGHUP,
// SIGINT and the end of the desktop session close the window as its close
// button does (the run ends, queued chunks are delivered, unsaved lines are
// saved), except that a failed last save closes without saving: the journal
// keeps those lines for the next start.
#pragma once

class ClosingSignals;
class TForm1;

// Closes `form` so; returns false when its last save failed.
bool CloseUnattended(TForm1& form);

// Wires the signals and the session's end to CloseUnattended. After a
// signal the program ends with exit status 128 + the signal's number when
// every line was saved, 1 when the last save failed. `closing` is made
// before the window, so that a signal that comes while the window is being
// made waits for the event loop.
void CloseOnSignalsAndSessionEnd(TForm1& form, ClosingSignals& closing);
