// Starting and ending a monitoring run, and closing the window.
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <optional>

#include "app/Unit1.h"
#include "app/close_question.h"
#include "app/error_display.h"
#include "app/states_display.h"
#include "comm32/tcomm32.h"
#include "i18n/format.h"
#include "logview/log_view.h"
#include "station/auto_save_period.h"
#include "station/int_conversion.h"
#include "station/qt_text.h"

namespace {

std::int32_t FieldInteger(const QLineEdit* edit) {
  return StrToInt(edit->text().toStdString());
}

}  // namespace

void TForm1::WireMonitoring() {
  connect(Comm321, &TComm32::OnReadFailed, this,
          [this](const QString& message, const QString& reason) {
            RunGuarded([&] { Comm321ReadFailed(message, reason); });
          });
  reconnectTimer_ = new QTimer(this);
  reconnectTimer_->setObjectName(QStringLiteral("ReconnectTimer"));
  reconnectTimer_->setInterval(reconnect::kRetryInterval);
  connect(reconnectTimer_, &QTimer::timeout, this,
          [this] { RunGuarded([&] { RetryLine(); }); });
}

void TForm1::Button1Click() { StartRun(false); }

void TForm1::StartRun(bool waitForPort) {
  decoder_.ResetDecoderState();
  Comm321->CommPort = QStringLiteral("COM") + Edit9->text();
  Comm321->BaudRate = static_cast<std::uint32_t>(FieldInteger(Edit10));
  Comm321->Bits = static_cast<std::uint32_t>(FieldInteger(Edit11));
  // The period is checked before the port opens, so that a bad one cannot
  // leave an open port behind an idle window.
  const int periodMs = AutoSavePeriodMs(FieldInteger(Edit12), Language());

  Comm321->MessageLanguage = Language();
  std::optional<QString> missing;  // the port is waited for
  try {
    Comm321->OpenPort();
  } catch (const ECommsError& e) {
    if (!waitForPort || !CheckBox2->isChecked() ||
        std::string_view(e.what()) != i18n::PortOpenErrorText) {
      throw;
    }
    missing = QString::fromUtf8(e.what());
  }
  try {
    Timer1->setInterval(periodMs);
    if (periodMs > 0) Timer1->start();  // 0: a run without auto-save

    const ClockText now = options_.clock();  // one reading for date and time
    AppendLogLine(std::string(i18n::RunStartWord[Language()]) + now.date + " " +
                  now.time);
    Memo1->LinesAppended();
    states_->RunStarted();

    Button1->hide();
    Button2->show();
    Label1->setText(Q(i18n::StopPrompt[Language()]));
    Label1->adjustSize();
  } catch (...) {
    // Either the whole run starts or nothing stays open.
    Timer1->stop();
    Comm321->ClosePort();
    throw;
  }
  lineWatch_.RunStarted();
  RememberSettings();
  if (missing) LoseLine(*missing);
}

void TForm1::EndRun() {
  reconnectTimer_->stop();
  lineWatch_.RunEnded();
  Comm321->ClosePort();
  states_->RunStopped();
  Button1->show();
  Button2->hide();
  Timer1->stop();
  Label1->setText(Q(i18n::StartPrompt[Language()]));
  Label1->adjustSize();
}

void TForm1::Button2Click() {
  EndRun();
  SaveLog();
}

void TForm1::Comm321ReadFailed(const QString& message, const QString& reason) {
  if (!Comm321->IsOpen()) return;
  if (CheckBox2->isChecked()) {
    // Nobody may be there to press OK: the run goes on without its line.
    Comm321->ClosePort();
    Comm321->DeliverQueuedChunks();
    LoseLine(reason);
    return;
  }
  // The run ends and the log is on disk before the box is shown: nobody may
  // be there to press OK for hours. What the reader had queued is saved too.
  EndRun();
  Comm321->DeliverQueuedChunks();
  std::string saveError;
  try {
    SaveLog();
  } catch (const std::exception& e) {
    saveError = e.what();
  }
  ShowError(message.toStdString());
  if (!saveError.empty()) ShowError(saveError);
}

bool TForm1::FormClose() {
  RememberSettings();
  // The run goes on while the lines are saved: a failed save must be able to
  // leave the window as it was, still reading the device.
  Comm321->DeliverQueuedChunks();
  if (HasUnsavedLines()) {
    const ClosingSave first = SaveBeforeClosing();
    if (first != ClosingSave::kSaved) return first == ClosingSave::kClose;
  }
  if (RunGoing()) {
    // What came between that save and the end of the run is saved too.
    EndRun();
    Comm321->DeliverQueuedChunks();
    if (HasUnsavedLines() && SaveBeforeClosing() == ClosingSave::kStay) {
      return false;
    }
  }
  Timer1->stop();
  return true;
}

bool TForm1::RunGoing() const {
  return Comm321->IsOpen() || lineWatch_.Waiting();
}

TForm1::ClosingSave TForm1::SaveBeforeClosing() {
  try {
    SaveLog();
    return ClosingSave::kSaved;
  } catch (const std::exception& e) {
    // Stay: nothing changes, a run goes on.
    if (!AskToCloseUnsaved(e.what())) return ClosingSave::kStay;
    if (RunGoing()) {
      EndRun();
      Comm321->DeliverQueuedChunks();
    }
    Timer1->stop();
    return ClosingSave::kClose;
  }
}

bool TForm1::AskToCloseUnsaved(const std::string& reason) {
  return options_.askToClose(
      QString::fromStdString(
          i18n::FormatText(i18n::CloseUnsavedQuestion[Language()],
                           {WithFullStop(reason)}) +
          JournalCloseNote()),
      Language());
}

void TForm1::closeEvent(QCloseEvent* event) {
  bool close = true;
  RunGuarded([&] { close = FormClose(); });
  if (close) {
    event->accept();
  } else {
    event->ignore();
  }
}
