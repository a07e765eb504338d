// One monitoring station: the run's engine, with or without a window. It
// owns the serial line, the report decoder (it is its host), the log's and
// the trace's lines, the journal, the auto-save timer and the reconnect
// watch, and makes every save. It is given its settings as they change and
// tells what happens through its signals; it never touches a widget.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "decoder/decoder_host.h"
#include "decoder/report_decoder.h"
#include "logstore/log_lines.h"
#include "station/clock_text.h"
#include "station/earlier_runs.h"
#include "station/reconnect.h"
#include "station/run_machine.h"
#include "station/serial_line.h"
#include "station/station_settings.h"

class LogJournal;
class QTimer;
class TComm32;

namespace station {

// What failed when no caller waits for the answer.
enum class FailureKind {
  kSave,     // an auto-save, the save of a lost line
  kLine,     // the line failed with reconnect off: the run has ended
  kJournal,  // the journal cannot be written
  kOther,    // a chunk, a retry: whatever else failed in an event
};

struct StationOptions {
  std::filesystem::path logDirectory;
  // Empty: no journal.
  std::filesystem::path journalFolder;
  // The date and time texts of the lines and the files.
  std::function<ClockText()> clock = ClockTextNow;
  // The moments of the line's losses and returns.
  std::function<reconnect::Clock::time_point()> now = reconnect::Clock::now;
  // Asked when a save of the closing failed, with the question in the
  // language of the moment: true closes without saving. None: stay.
  std::function<bool(const std::string& question)> askToClose;
  // Null: a TComm32 of the station's own.
  std::unique_ptr<SerialLine> line;
  // The memory the log's lines may take; 0: a share of the machine's
  // (logstore::DefaultLogMemoryCap). Past it the unsaved lines are saved
  // as the auto-save timer would, and then the oldest saved lines leave
  // the view; an unsaved line never does.
  std::uint64_t logMemoryCap = 0;
  // The trace's first line, as its view shows it before any chunk; empty:
  // none.
  std::string traceFirstLine;
  // Where the system names serial adapters for good (device_identity.h).
  std::filesystem::path serialById = "/dev/serial/by-id";
};

class Station : public QObject, public decoder::DecoderHost {
  Q_OBJECT

 public:
  explicit Station(StationOptions options, QObject* parent = nullptr);
  ~Station() override;

  // The settings, kept current as they change: the relay names are read
  // when a line is made, the line's settings at Start COM, the period at
  // Start COM, the two boxes when they act.
  void SetSettings(const StationSettings& settings);
  const StationSettings& Settings() const { return settings_; }
  void SetLanguage(i18n::Language language);
  void SetTraceOn(bool on) { traceOn_ = on; }
  bool TraceOn() const { return traceOn_; }

  // The events of the run. The operator's throw what fails (a conversion,
  // ECommsError, an input-output error) to the caller.
  void StartCom();
  void StartComAtLaunch();  // a port not there yet is waited for
  void StopCom();
  void Save();  // the Save button: then empties the views when asked
  // Close: saves what no save wrote, with the run going; ends the run and
  // saves what came after. False: a save failed and the answer was to
  // stay; the station goes on as it was.
  bool Close();
  bool ClosingSignal(int signalNumber);
  // From the line, and from the station's own timers.
  void ReceiveChunk(const std::uint8_t* buffer, std::size_t length);
  void LineFailed(const ECommsError& failure, const QString& reason);
  void AutoSaveTick();
  void RetryLine();

  // Once at start, before the run: the journals of earlier runs that ended
  // without saving go to the log folder; what went where is returned.
  EarlierRuns RecoverEarlierRuns();

  // What failed in an event of the line or a timer, told through failed().
  void ReportFailure(const std::string& message) {
    Fail(FailureKind::kOther, message);
  }

  RunState State() const { return machine_.State(); }
  bool WaitingForLine() const { return State() == RunState::kWaiting; }
  // The run waits for a port that has not been open in this run: started
  // at launch before the port was there. No line was lost.
  bool WaitingForFirstOpen() const { return WaitingForLine() && !openedInRun_; }
  bool RunGoing() const;
  bool HasUnsavedLines() const { return unsaved_; }
  const logstore::LogLines& Log() const { return log_; }
  std::uint64_t LogMemoryCap() const { return memoryCap_; }
  logstore::LogLines& Log() { return log_; }
  const logstore::LogLines& Trace() const { return trace_; }
  logstore::LogLines& Trace() { return trace_; }
  decoder::ReportDecoder& Decoder() { return decoder_; }
  const LogJournal* Journal() const { return journal_.get(); }
  SerialLine& Line() { return *line_; }
  TComm32* Comm() { return line_->Component(); }
  QTimer* AutoSaveTimer() const { return autoSave_; }
  QTimer* RetryTimer() const { return retry_; }
  const std::filesystem::path& LogDirectory() const {
    return options_.logDirectory;
  }
  // Where the journal lives (empty: none): the station's state folder.
  const std::filesystem::path& JournalFolder() const {
    return options_.journalFolder;
  }
  // The lines the last save wrote to its file.
  std::size_t LastSaveLines() const { return lastSaveLines_; }
  i18n::Language Language() const { return settings_.language; }
  // The note the close question ends with: the journal keeps the lines.
  std::string JournalCloseNote() const;

  // DecoderHost
  void AppendLogLine(std::string_view line) override;
  i18n::Language CurrentLanguage() const override { return Language(); }
  std::string RelayName(int input) const override;
  std::string DateText() const override;
  std::string TimeText() const override;
  void TraceChunkEntry(std::uint8_t b1, std::uint8_t b2,
                       std::uint8_t b3) override;
  void TraceBitByte(std::uint8_t value) override;
  void TraceInputStates(const decoder::InputStates& states) override;
  void OnStatusReport(std::uint8_t kind,
                      const decoder::InputStates& states) override;
  void OnMemoryDumpBegin() override;
  void OnDumpCell(const decoder::DumpCellBytes& cell,
                  const decoder::InputStates& states) override;

 signals:
  // Lines came to Log() (once per chunk or event, never per line); the
  // journal has written them already.
  void linesAppended();
  void traceAppended();
  // A save the operator asked emptied the log and the trace.
  void viewsCleared();
  // The `count` oldest lines of Log(), all saved, left it to keep its
  // memory under the cap: a view shows Log() anew.
  void oldLinesLeft(std::size_t count);
  void runStateChanged(station::RunState from, station::RunState to);
  void saved(station::SaveReason reason, const QString& file);
  // Message in UTF-8, its full stop not yet added.
  void failed(station::FailureKind kind, const QString& message);
  void lineLost(const QString& reason);
  void lineBack(std::chrono::seconds away);
  // After the lines of a start, change or stop report.
  void statusReported(std::uint8_t kind, const decoder::InputStates& states);
  void dumpBegun();
  void dumpCell(const decoder::DumpCellBytes& cell,
                const decoder::InputStates& states);
  // The chunk that held a memory dump has been decoded.
  void dumpComplete();

 private:
  // Runs the machine for `event` and carries its steps out, in order; a
  // step that throws ends the step list there.
  void Handle(RunEvent event);
  void CarryOut(const Step& step);
  Facts CurrentFacts() const;
  // The one save: returns the file written.
  std::filesystem::path SaveLog(SaveReason reason);
  enum class Timers { kRetry, kBoth };
  void StopTimers(Timers which);  // the one place that stops them
  void EnterState(RunState from, RunState to);
  void AppendNow(const std::string& line);
  // The lines of a chunk or an event are in: the journal writes them, then
  // whoever shows them is told.
  void LinesTaken();
  void CheckMemoryCap();
  void AppendTraceLine(const std::string& line);
  void Fail(FailureKind kind, const std::string& message);
  bool CloseWith(RunEvent event);
  bool OperatorClosesUnsaved(const std::string& reason);

  StationOptions options_;
  std::unique_ptr<SerialLine> line_;
  StationSettings settings_ = DesignerSettings();
  decoder::ReportDecoder decoder_;
  logstore::LogLines log_;
  logstore::LogLines trace_;
  std::unique_ptr<LogJournal> journal_;
  QTimer* autoSave_ = nullptr;
  QTimer* retry_ = nullptr;
  RunMachine machine_;
  reconnect::LineWatch lineWatch_;
  bool traceOn_ = false;
  bool unsaved_ = false;
  std::size_t savedUpTo_ = 0;  // Log()'s lines before it are in a file
  std::size_t lastSaveLines_ = 0;
  // The device the run's port led to (empty: not known), and the other
  // device last found there.
  std::string runDevice_;
  std::string otherDevice_;
  bool SameDeviceThere();
  std::uint64_t memoryCap_ = 0;
  std::uint64_t capRetryAbove_ = 0;  // after a save at the cap failed
  bool traceAppended_ = false;
  bool dumpInChunk_ = false;
  int runPeriodMs_ = 0;  // the auto-save period of the run's Start COM
  std::optional<reconnect::Clock::time_point> lastLossSave_;
  // The loss at hand: its kind, and the system's reason.
  comm32::ErrorKind lostKind_ = comm32::ErrorKind::kOther;
  QString lostReason_;
  bool openedInRun_ = false;          // the port has been open in this run
  std::size_t closingSavedUpTo_ = 0;  // lines the closing's first save wrote
  std::string closingFailure_;        // why the closing's save failed
};

}  // namespace station
