// A run whose line failed with reconnect ticked: it waits for the same port,
// with the same settings, and goes on where it was when the port opens.
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <exception>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "app/states_display.h"
#include "comm32/tcomm32.h"
#include "logview/log_view.h"
#include "station/qt_text.h"

void TForm1::LoseLine(const QString& reason) {
  const reconnect::LineWatch::Loss loss =
      lineWatch_.LineLost(reconnect::Clock::now());
  const ClockText now = options_.clock();
  AppendLogLine(reconnect::LineLostLine(Language(), now.date, now.time,
                                        Comm321->CommPort.toStdString(),
                                        reason.toStdString()));
  Memo1->LinesAppended();
  Label1->setText(Prompt(Language()));
  Label1->adjustSize();
  states_->LineLost();
  reconnectTimer_->start();
  // Last, so that a save that fails (and shows why) leaves the run waiting.
  if (loss.save) SaveLog();
}

void TForm1::RetryLine() {
  if (!lineWatch_.Waiting()) {
    reconnectTimer_->stop();
    return;
  }
  try {
    Comm321->ReopenPort();  // the settings of the run's Start COM
  } catch (const std::exception&) {
    return;  // still away: the next tick tries again
  }
  reconnectTimer_->stop();
  const reconnect::Clock::duration away =
      lineWatch_.LineBack(reconnect::Clock::now());
  const ClockText now = options_.clock();
  AppendLogLine(reconnect::LineBackLine(Language(), now.date, now.time,
                                        Comm321->CommPort.toStdString(), away));
  Memo1->LinesAppended();
  Label1->setText(Prompt(Language()));
  Label1->adjustSize();
  states_->LineBack();
}

void TForm1::StartAtLaunch() { StartRun(true); }

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (!settingsProblem_.empty()) {
    QTimer::singleShot(0, this, [this] { ShowError(settingsProblem_); });
  }
  // Once the window is on the screen, as the operator's click would be.
  if (options_.startAtLaunch) {
    QTimer::singleShot(0, this,
                       [this] { RunGuarded([&] { StartAtLaunch(); }); });
  }
}

QString TForm1::Prompt(i18n::Language language) const {
  if (Button1->isVisibleTo(this)) return Q(i18n::StartPrompt[language]);
  if (lineWatch_.Waiting()) return Q(i18n::WaitingPrompt[language]);
  return Q(i18n::StopPrompt[language]);
}
