// What a main window is given.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/close_question.h"
#include "app/error_display.h"
#include "app/notice_display.h"
#include "app/platform_text.h"
#include "station/clock_text.h"
#include "station/port_choices.h"

// What a window is given, the seams of a test among it: where the log goes,
// how errors, notices and the close question reach the operator, and the
// clock. The defaults are the program's own; a test gives displays that
// record and never block, a fixed clock and folders of its own.
struct WindowOptions {
  std::filesystem::path logDirectory = DefaultLogDirectory();
  ErrorDisplay showError = ShowCriticalBox;
  NoticeDisplay showNotice = ShowInformationBox;
  CloseQuestion askToClose = AskCloseWithoutSaving;
  std::function<ClockText()> clock = ClockTextNow;
  QString portPreset;          // presets Edit9 when not empty (--port)
  bool startAtLaunch = false;  // presses Start COM once shown (--start)
  // The remembered settings' file; empty: nothing is read or written (the
  // program sets it, a test may give one in its own folder).
  QString settingsFile;
  bool useDefaults = false;  // --defaults: the file is not read, only written
  // The ports the list under the port field offers; empty: the system's.
  station::PortLister portLister;
  // Where the journal of the log lines goes; empty: no journal (the
  // program sets it, a window of a test writes none).
  std::filesystem::path journalFolder;
  // Where set, a message with a second line of ours (a port that does not
  // open) goes here in place of showError, which gets the message alone.
  ErrorDetailDisplay showErrorWithDetail;
  // The memory the log's lines may take; 0: the machine's share.
  std::uint64_t logMemoryCap = 0;
};
