// The run's controls: each handler forwards to the station, and what the
// station tells is shown here.
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <chrono>

#include "app/Unit1.h"
#include "app/close_question.h"
#include "app/error_display.h"
#include "app/journal_start.h"
#include "app/operator_notifier.h"
#include "app/save_note.h"
#include "app/states_display.h"
#include "app/window_broker_link.h"
#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "logview/log_view.h"
#include "station/qt_text.h"

using station::RunState;

// The constructor makes states_ and LabelSaved before it calls this, because the lambdas use both
// without a null check.
void TForm1::WireStation() {
  station::Station* s = station_;
  connect(s, &station::Station::linesAppended, Memo1, &LogView::LinesAppended);
  connect(s, &station::Station::traceAppended, Memo2, &LogView::LinesAppended);
  // Lines that left the store from its front, or all of them: the views
  // show the stores anew; only the station writes them.
  connect(s, &station::Station::oldLinesLeft, this,
          [this] { Memo1->ShowLines(&station_->Log()); });
  connect(s, &station::Station::viewsCleared, this, [this] {
    Memo1->ShowLines(&station_->Log());
    Memo2->ShowLines(&station_->Trace());
  });
  connect(s, &station::Station::runStateChanged, this, &TForm1::ShowRunState);
  connect(s, &station::Station::failed, this,
          [this](station::FailureKind, const QString& message) {
            ShowError(message.toStdString());
          });
  connect(s, &station::Station::statusReported, this,
          [this](std::uint8_t, const decoder::InputStates& states) {
            states_->StatusReport(states);
          });
  connect(s, &station::Station::saved, this,
          [this](station::SaveReason, const QString& file) {
            LabelSaved->Saved(file);
          });
  connect(s, &station::Station::lineLost, this,
          [this](const QString&) { states_->LineLost(); });
  connect(s, &station::Station::lineBack, this,
          [this](std::chrono::seconds) { states_->LineBack(); });
  connect(s, &station::Station::dumpBegun, this,
          [this] { states_->MemoryDumpBegin(); });
  connect(s, &station::Station::dumpCell, this,
          [this](const decoder::DumpCellBytes& cell,
                 const decoder::InputStates& states) {
            states_->DumpCell(cell, states);
          });
}

void TForm1::ShowErrorWithDetail(const std::string& message,
                                 const std::string& detail) {
  options_.showErrorWithDetail(QString::fromStdString(WithFullStop(message)),
                               QString::fromStdString(detail));
}

void TForm1::RecoverEarlierRuns() {
  const NoticeDisplay notice = [this](const QString& text) {
    // The box comes last, so that the notification and the broker's message are handed over before
    // it can wait for its OK.
    notifier_->RunRecovered(text);
    broker_->PublishRecovery(text);
    options_.showNotice(text);
  };
  RunGuarded([&] {
    ShowRecovery(station_->RecoverEarlierRuns(), notice, options_.showError);
  });
}

void TForm1::Button1Click() { station_->StartCom(); }
void TForm1::StartAtLaunch() { station_->StartComAtLaunch(); }
void TForm1::Button2Click() { station_->StopCom(); }
void TForm1::Button3Click() { station_->Save(); }
void TForm1::Timer1Timer() { station_->AutoSaveTick(); }

// runShown_ makes RunStarted and RunStopped a pair, whatever states come between. Running,
// waiting, running again calls RunStarted once; running, closing, closed calls RunStopped once, at
// closed. When a close is given up and the state goes from closing back to running, runShown_ is
// still true and the lamps see no new start.
void TForm1::ShowRunState(RunState from, RunState to) {
  const bool going = to == RunState::kRunning || to == RunState::kWaiting;
  if (going && !runShown_) {
    runShown_ = true;
    states_->RunStarted();
    RememberSettings();  // a Start COM that succeeded
  } else if (!going && to != RunState::kClosing && runShown_) {
    runShown_ = false;
    states_->RunStopped();
  }
  // Whether the window closes is still undecided here, so the buttons and the prompt keep what
  // they showed.
  if (to == RunState::kClosing) return;
  (void)from;
  // Closed: the run is over, as after Stop COM.
  const bool idle = to == RunState::kIdle || to == RunState::kClosed;
  // The buttons change before the prompt is made, because Prompt reads the run state from
  // Button1's visibility.
  Button1->setVisible(idle);
  Button2->setVisible(!idle);
  Label1->setText(Prompt(Language()));
  Label1->adjustSize();
}

// The run indicator is the visibility of the two buttons.
QString TForm1::Prompt(i18n::Language language) const {
  // isVisibleTo rather than isVisible: the latter is false for a child of a window not yet shown,
  // which would give an idle station the wrong prompt before the first show.
  if (Button1->isVisibleTo(this)) return FromUtf8(i18n::StartPrompt[language]);
  if (station_->WaitingForLine())
    return FromUtf8(i18n::WaitingPrompt[language]);
  return FromUtf8(i18n::StopPrompt[language]);
}

bool TForm1::FormClose() {
  RememberSettings();
  return station_->Close();
}

bool TForm1::AskToCloseUnsaved(const std::string& reason) {
  return options_.askToClose(
      QString::fromStdString(
          i18n::FormatText(i18n::CloseUnsavedQuestion[Language()],
                           {WithFullStop(reason)}) +
          station_->JournalCloseNote()),
      Language());
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Stays true when FormClose throws, since the assignment is then skipped; only a returned false
  // makes the window ignore the event.
  bool close = true;
  RunGuarded([&] { close = FormClose(); });
  if (close) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window gets a show event again when it is shown after being hidden; the start-up steps below
  // belong to the first one only.
  if (shown_) return;
  shown_ = true;
  if (!settingsProblem_.empty()) {
    // A zero timer waits for the event loop, so the show event is finished before the box opens.
    QTimer::singleShot(0, this, [this] { ShowError(settingsProblem_); });
  }
  // Once the window is on the screen, as the operator's click would be.
  if (options_.startAtLaunch) {
    // The guard is inside the lambda because the timer calls it from the event loop, after
    // showEvent has returned.
    QTimer::singleShot(0, this,
                       [this] { RunGuarded([&] { StartAtLaunch(); }); });
  }
}
