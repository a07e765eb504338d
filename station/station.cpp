#include "station/station.h"

#include <QTimer>
#include <algorithm>
#include <exception>

#include "comm32/port_name.h"
#include "diag/trace_lines.h"
#include "i18n/format.h"
#include "logstore/memory_cap.h"
#include "logstore/save_log_file.h"
#include "station/auto_save_period.h"
#include "station/comm32_line.h"
#include "station/device_identity.h"
#include "station/int_conversion.h"
#include "station/log_journal.h"

namespace station {

namespace {

std::int32_t FieldInteger(const QString& text) {
  return StrToInt(text.toStdString());
}

}  // namespace

Station::Station(StationOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), decoder_(*this) {
  setObjectName(QStringLiteral("Station"));
  memoryCap_ = options_.logMemoryCap ? options_.logMemoryCap
                                     : logstore::DefaultLogMemoryCap();
  autoSave_ = new QTimer(this);
  autoSave_->setObjectName(QStringLiteral("Timer1"));
  autoSave_->setInterval(10000);
  connect(autoSave_, &QTimer::timeout, this, &Station::AutoSaveTick);
  retry_ = new QTimer(this);
  retry_->setObjectName(QStringLiteral("ReconnectTimer"));
  retry_->setInterval(reconnect::kRetryInterval);
  connect(retry_, &QTimer::timeout, this, &Station::RetryLine);
  if (!options_.traceFirstLine.empty()) trace_.Append(options_.traceFirstLine);
  if (options_.line) {
    line_ = std::move(options_.line);
  } else {
    auto line = std::make_unique<Comm32Line>(this);
    line->Connect(*this);
    line_ = std::move(line);
  }
  if (!options_.journalFolder.empty()) {
    journal_ = std::make_unique<LogJournal>(
        options_.journalFolder, [this] { return Language(); },
        [this](const std::string& message) {
          Fail(FailureKind::kJournal, message);
        });
  }
}

Station::~Station() = default;

void Station::SetSettings(const StationSettings& settings) {
  const bool language = settings.language != settings_.language;
  settings_ = settings;
  if (language) SetLanguage(settings.language);
}

void Station::SetLanguage(i18n::Language language) {
  settings_.language = language;
  line_->SetLanguage(language);
}

bool Station::RunGoing() const {
  return line_->IsOpen() || State() == RunState::kWaiting;
}

// --- The run's events -------------------------------------------------------

void Station::StartCom() {
  if (State() != RunState::kIdle) return;  // a run is going, or it is over
  decoder_.ResetDecoderState();
  line_->SetPort(QStringLiteral("COM") + settings_.port);
  line_->SetSpeed(static_cast<std::uint32_t>(FieldInteger(settings_.speed)));
  line_->SetBits(static_cast<std::uint32_t>(FieldInteger(settings_.dataBits)));
  // The period is checked before the port opens, so that a bad one cannot
  // leave an open port behind an idle station.
  runPeriodMs_ =
      AutoSavePeriodMs(FieldInteger(settings_.autoSavePeriod), Language());
  line_->SetLanguage(Language());
  line_->Open();
  openedInRun_ = true;
  Handle(RunEvent::kStartCom);
}

void Station::StartComAtLaunch() {
  try {
    StartCom();
  } catch (const ECommsError& e) {
    if (!settings_.reconnect || !comm32::MayComeLater(e.Kind())) throw;
    lostKind_ = e.Kind();
    lostReason_ = QString::fromUtf8(e.what());
    openedInRun_ = false;
    Handle(RunEvent::kStartComWaiting);
  }
}

void Station::StopCom() { Handle(RunEvent::kStopCom); }

void Station::Save() { Handle(RunEvent::kSave); }

void Station::AutoSaveTick() {
  try {
    Handle(RunEvent::kAutoSaveTick);
  } catch (const std::exception& e) {
    Fail(FailureKind::kSave, e.what());
  }
}

void Station::LineFailed(const ECommsError& failure, const QString& reason) {
  if (!line_->IsOpen()) return;  // a failure of a run that has ended
  lostKind_ = failure.Kind();
  lostReason_ = reason;
  std::string saveError;
  try {
    Handle(RunEvent::kReadFailed);
  } catch (const std::exception& e) {
    saveError = e.what();
  }
  // With reconnect off the run has ended: the failure is told.
  if (State() == RunState::kIdle) Fail(FailureKind::kLine, failure.what());
  if (!saveError.empty()) Fail(FailureKind::kSave, saveError);
}

void Station::RetryLine() {
  if (State() != RunState::kWaiting) {
    Handle(RunEvent::kRetryFailed);  // stops the timer
    return;
  }
  if (!SameDeviceThere()) {
    Handle(RunEvent::kRetryFailed);
    return;
  }
  try {
    line_->Reopen();  // the settings of the run's Start COM
  } catch (const std::exception&) {
    Handle(RunEvent::kRetryFailed);  // still away: the next tick tries again
    return;
  }
  Handle(RunEvent::kRetryOpened);
}

EarlierRuns Station::RecoverEarlierRuns() {
  if (options_.journalFolder.empty()) return {};
  // This run's own journal is held: it is never among them.
  return station::RecoverEarlierRuns(options_.journalFolder,
                                     options_.logDirectory, Language(),
                                     options_.clock());
}

bool Station::Close() { return CloseWith(RunEvent::kCloseAsked); }

bool Station::ClosingSignal(int) { return CloseWith(RunEvent::kClosingSignal); }

bool Station::CloseWith(RunEvent event) {
  if (State() == RunState::kClosed) return true;
  if (State() == RunState::kClosing) {
    // Asked again while the answer to a failed save is pending (a closing
    // signal during the question): the first answer that closes, closes.
    const bool close = OperatorClosesUnsaved(closingFailure_);
    if (close) Handle(RunEvent::kCloseUnsaved);
    return close;
  }
  // Every line up to here is written by the closing's first save (or was by
  // an earlier one); a second save holds only what comes after.
  closingSavedUpTo_ = log_.Count();
  try {
    Handle(event);
  } catch (const std::exception& e) {
    closingFailure_ = e.what();
    Handle(RunEvent::kSaveFailed);
    const bool close = OperatorClosesUnsaved(closingFailure_);
    // Ignored when a close asked meanwhile has ended the station.
    Handle(close ? RunEvent::kCloseUnsaved : RunEvent::kStay);
    return State() == RunState::kClosed;
  }
  Handle(RunEvent::kClosingSaved);
  return true;
}

bool Station::OperatorClosesUnsaved(const std::string& reason) {
  return options_.askToClose && options_.askToClose(reason);
}

void Station::ReceiveChunk(const std::uint8_t* buffer, std::size_t length) {
  // One notice of each kind for all lines of the chunk, even when decoding
  // stopped half way, so no line waits for the next chunk.
  struct ChunkNotices {
    Station& s;
    ~ChunkNotices() {
      s.LinesTaken();
      if (s.traceAppended_) {
        s.traceAppended_ = false;
        emit s.traceAppended();
      }
      if (s.dumpInChunk_) {
        s.dumpInChunk_ = false;
        emit s.dumpComplete();
      }
    }
  };
  {
    ChunkNotices notices{*this};
    lineWatch_.DataArrived();
    decoder_.ReceiveData(buffer, length);
  }
  CheckMemoryCap();
}

void Station::CheckMemoryCap() {
  const std::uint64_t used = log_.BytesReserved();
  if (used <= memoryCap_ || used <= capRetryAbove_) return;
  if (unsaved_) {
    // Saved early, as the timer would: with the check box ticked the
    // views are emptied after it.
    try {
      Handle(RunEvent::kAutoSaveTick);
    } catch (const std::exception& e) {
      // Tried again once the store has grown by a quarter, not at every
      // chunk while the fault lasts; nothing unsaved leaves.
      capRetryAbove_ = used + used / 4;
      Fail(FailureKind::kSave, e.what());
      return;
    }
  }
  capRetryAbove_ = 0;
  const std::uint64_t now = log_.BytesReserved();
  if (now <= memoryCap_ || savedUpTo_ == 0 || log_.Count() == 0) return;
  // The oldest saved lines leave until the store holds about half the cap.
  const std::uint64_t perLine = std::max<std::uint64_t>(1, now / log_.Count());
  const std::uint64_t excess = now - memoryCap_ / 2;
  const std::size_t count = static_cast<std::size_t>(
      std::min<std::uint64_t>(savedUpTo_, (excess + perLine - 1) / perLine));
  log_.DropFirst(count);
  savedUpTo_ -= count;
  closingSavedUpTo_ -= std::min(count, closingSavedUpTo_);
  emit oldLinesLeft(count);
  const ClockText clock = options_.clock();
  AppendNow(i18n::FormatText(
                i18n::OldLinesLeftFormat[Language()],
                {std::to_string(count),
                 std::to_string(memoryCap_ / (std::uint64_t{1} << 20))}) +
            "  " + clock.date + " " + clock.time);
}

// --- The machine's steps ----------------------------------------------------

Facts Station::CurrentFacts() const {
  Facts f;
  f.clearAfterSave = settings_.clearAfterSave;
  f.reconnect = settings_.reconnect;
  f.unsaved = unsaved_;
  f.runGoing = RunGoing();
  // With a working journal the lines are safe on disk already; without
  // one a line that flaps saves once per auto-save period, not per loss.
  const bool journalKeeps = journal_ && journal_->KeepsLines();
  const bool starting = State() == RunState::kIdle;  // its start line is new
  bool periodOver = true;
  if (lastLossSave_ && runPeriodMs_ > 0) {
    periodOver = options_.now() - *lastLossSave_ >=
                 std::chrono::milliseconds(runPeriodMs_);
  }
  f.lossSaveDue = !journalKeeps && (starting || (unsaved_ && periodOver));
  return f;
}

void Station::Handle(RunEvent event) {
  const RunState from = State();
  const Transition t = machine_.Advance(event, CurrentFacts());
  for (const Step& step : t.steps) {
    if (step.action == Action::kEnterState) {
      EnterState(from, t.to);
    } else {
      CarryOut(step);
    }
  }
}

void Station::CarryOut(const Step& step) {
  switch (step.action) {
    case Action::kArmAutoSave:
      autoSave_->setInterval(runPeriodMs_);
      if (runPeriodMs_ > 0) autoSave_->start();  // 0: a run without auto-save
      break;
    case Action::kAppendStartLine: {
      const ClockText now = options_.clock();  // one reading for both
      AppendNow(std::string(i18n::RunStartWord[Language()]) + now.date + " " +
                now.time);
      break;
    }
    case Action::kAppendLostLine: {
      lineWatch_.LineLost(options_.now());
      const ClockText now = options_.clock();
      const std::string reason = reconnect::LineLostReason(
          lostKind_, lostReason_.toStdString(), Language());
      const std::string port = line_->Port().toStdString();
      AppendNow(openedInRun_
                    ? reconnect::LineLostLine(Language(), now.date, now.time,
                                              port, reason)
                    : reconnect::PortNotOpenedLine(Language(), now.date,
                                                   now.time, port, reason));
      emit lineLost(QString::fromStdString(reason));
      break;
    }
    case Action::kAppendBackLine: {
      openedInRun_ = true;
      const reconnect::Clock::duration away =
          lineWatch_.LineBack(options_.now());
      const ClockText now = options_.clock();
      AppendNow(reconnect::LineBackLine(Language(), now.date, now.time,
                                        line_->Port().toStdString(), away));
      emit lineBack(std::chrono::ceil<std::chrono::seconds>(away));
      break;
    }
    case Action::kStartRetry:
      retry_->start();
      break;
    case Action::kStopRetry:
      StopTimers(Timers::kRetry);
      break;
    case Action::kStopTimers:
      StopTimers(Timers::kBoth);
      break;
    case Action::kClosePort:
      line_->Close();
      break;
    case Action::kDeliverQueue:
      line_->DeliverQueued();
      break;
    case Action::kSave:
      if (step.reason == SaveReason::kLineLost) {
        lastLossSave_ = options_.now();
      }
      SaveLog(step.reason);
      break;
    case Action::kClearViews:
      log_.Clear();
      savedUpTo_ = 0;
      trace_.Clear();
      emit viewsCleared();
      break;
    case Action::kAskOperator:
    case Action::kEnterState:
      break;  // the caller's
  }
}

void Station::StopTimers(Timers which) {
  retry_->stop();
  if (which == Timers::kBoth) autoSave_->stop();
}

void Station::EnterState(RunState from, RunState to) {
  const auto going = [](RunState s) {
    return s == RunState::kRunning || s == RunState::kWaiting;
  };
  if (!going(from) && going(to)) {
    lineWatch_.RunStarted();
    lastLossSave_.reset();
  }
  if (going(from) && to == RunState::kIdle) lineWatch_.RunEnded();
  if (to == RunState::kRunning && runDevice_.empty()) {
    runDevice_ =
        DeviceIdentity(comm32::SystemPortName(line_->Port().toStdString()),
                       options_.serialById);
  }
  if (!going(to)) runDevice_.clear();
  otherDevice_.clear();
  emit runStateChanged(from, to);
}

bool Station::SameDeviceThere() {
  if (runDevice_.empty()) return true;  // nothing known to compare
  const std::string port = comm32::SystemPortName(line_->Port().toStdString());
  const std::string now = DeviceIdentity(port, options_.serialById);
  if (now == runDevice_) return true;
  // Said once for each other device found there; none there is no news.
  if (!now.empty() && now != otherDevice_) {
    otherDevice_ = now;
    const ClockText clock = options_.clock();
    AppendNow(reconnect::OtherDeviceLine(Language(), clock.date, clock.time,
                                         port, now, runDevice_));
  }
  return false;
}

std::filesystem::path Station::SaveLog(SaveReason reason) {
  const logstore::LogLines* lines = &log_;
  logstore::LogLines rest;
  const bool closing =
      reason == SaveReason::kClosing || reason == SaveReason::kClosingRest;
  if (closing && !unsaved_) return {};  // closing writes only what is new
  if (reason == SaveReason::kClosingRest) {
    if (log_.Count() <= closingSavedUpTo_) return {};
    for (std::size_t i = closingSavedUpTo_; i < log_.Count(); ++i) {
      rest.Append(log_.Line(i));
    }
    lines = &rest;
  }
  // The name's date and time come from one reading of the clock.
  const ClockText now = options_.clock();
  std::filesystem::path file;
  try {
    // The journal learns of the save before its file takes its name, so
    // that a kill at any instant leaves each line in exactly one file.
    const logstore::CommitMark mark =
        journal_ ? journal_->MarkForSave() : logstore::CommitMark();
    file = logstore::SaveLogFile(options_.logDirectory, now.date, now.moment,
                                 *lines, mark);
  } catch (...) {
    if (journal_) journal_->SaveFailed();  // the lines stay there, on disk
    throw;
  }
  if (journal_) journal_->Saved();
  unsaved_ = false;
  lastSaveLines_ = lines->Count();
  savedUpTo_ = log_.Count();
  if (reason == SaveReason::kClosing) closingSavedUpTo_ = log_.Count();
  emit saved(reason, QString::fromStdString(file.string()));
  return file;
}

std::string Station::JournalCloseNote() const {
  if (!journal_ || !journal_->KeepsLines()) return {};
  // Appended in place: g++ 12 at -O3 takes "\n" + std::string for an
  // overlapping copy (-Wrestrict).
  std::string note = "\n";
  note += i18n::CloseKeepsJournalNote[Language()];
  return note;
}

void Station::Fail(FailureKind kind, const std::string& message) {
  emit failed(kind, QString::fromStdString(message));
}

// --- Lines ------------------------------------------------------------------

void Station::AppendLogLine(std::string_view line) {
  log_.Append(line);
  if (journal_) journal_->Add(line);
  unsaved_ = true;
}

void Station::AppendNow(const std::string& line) {
  AppendLogLine(line);
  LinesTaken();
}

void Station::LinesTaken() {
  if (journal_) journal_->WriteAdded();
  emit linesAppended();
}

std::string Station::RelayName(int input) const {
  std::string name =
      settings_.relayNames.at(static_cast<std::size_t>(input - 1))
          .toStdString();
  // A one-line field can still be given line breaks by pasting; in a log
  // line they would split it in the file but not on screen.
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; },
      ' ');
  return name;
}

std::string Station::DateText() const { return options_.clock().date; }
std::string Station::TimeText() const { return options_.clock().time; }

void Station::AppendTraceLine(const std::string& line) {
  trace_.Append(line);
  traceAppended_ = true;
}

void Station::TraceChunkEntry(std::uint8_t b1, std::uint8_t b2,
                              std::uint8_t b3) {
  if (!traceOn_) return;
  const std::string time = TimeText();  // the time is read before the date
  AppendTraceLine(diag::ArrivalLine(time, DateText()));
  AppendTraceLine(diag::InputStringLine(b1, b2, b3));
}

void Station::TraceBitByte(std::uint8_t value) {
  if (traceOn_) AppendTraceLine(diag::ByteLine(value));
}

void Station::TraceInputStates(const decoder::InputStates& states) {
  if (traceOn_) AppendTraceLine(diag::StatesLine(states));
}

void Station::OnStatusReport(std::uint8_t kind,
                             const decoder::InputStates& states) {
  emit statusReported(kind, states);
}

void Station::OnMemoryDumpBegin() {
  dumpInChunk_ = true;
  emit dumpBegun();
}

void Station::OnDumpCell(const decoder::DumpCellBytes& cell,
                         const decoder::InputStates& states) {
  emit dumpCell(cell, states);
}

}  // namespace station
