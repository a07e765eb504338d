// The inputs' states at a glance: the model of the states over time, the
// lamps beside the relay names, the button and the timeline window. The
// window hands it the decoder's state hooks and the run's start and stop.
#pragma once

#include <QObject>
#include <array>
#include <filesystem>
#include <functional>

#include "app/error_display.h"
#include "app/platform_text.h"
#include "decoder/decoder_host.h"
#include "timeline/dump_timeline.h"
#include "timeline/run_timeline.h"
#include "widgets/input_lamps.h"

class QLineEdit;
class QPushButton;
class QWidget;
class TimelineWindow;

class StatesDisplay : public QObject {
  Q_OBJECT

 public:
  // `form` holds the lamps and the button; the names are read from `edits`
  // whenever the timeline is drawn; `clock` gives each report its moment;
  // `showError` shows why the timeline's pictures could not be saved.
  StatesDisplay(QWidget* form,
                const std::array<QLineEdit*, i18n::kInputCount>& edits,
                std::function<ClockText()> clock,
                std::filesystem::path logDirectory, ErrorDisplay showError);

  void RunStarted();
  void RunStopped();
  // The run's line was lost, and is back: the lamps and the timeline show
  // no state in between.
  void LineLost();
  void LineBack();
  void StatusReport(const decoder::InputStates& states);
  void MemoryDumpBegin();
  void DumpCell(const decoder::DumpCellBytes& cell,
                const decoder::InputStates& states);
  void SetLanguage(i18n::Language language);

  QPushButton* Button() const { return button_; }
  const InputLamps& Lamps() const { return lamps_; }
  TimelineWindow* Window() const { return window_; }
  const timeline::RunTimeline& Run() const { return run_; }
  const timeline::DumpTimeline& Dump() const { return dump_; }

 private:
  timeline::Seconds Now() const;
  void ShowLamps();

  std::function<ClockText()> clock_;
  i18n::Language language_ = i18n::lgLatvian;
  timeline::RunTimeline run_;
  timeline::DumpTimeline dump_;
  InputLamps lamps_;
  QPushButton* button_;
  TimelineWindow* window_;
  bool dumpShown_ = false;  // a redraw of the dump is queued
};
