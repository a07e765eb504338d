/*
 * Keeps the run and dump models and brings the lamps and the timeline window into line with them.
 * Each run event is stamped with the clock, put into run_, and only then shown on lamps and
 * timeline; dump cells carry their own time and go to dump_ and the dump view alone. The window
 * reads both models by reference, so it is only told that they changed.
 */
#include "app/states_display.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/timeline_window.h"
#include "i18n/timeline_texts.h"
#include "station/qt_text.h"

namespace {

// Beside each name field (x 472, 121 wide, rows from y 104 every 32), in the
// free column before the settings frame at x 624.
constexpr int kLampLeft = 600;
// Rows step by 32: input 1 gets 106, input 2 gets 138.
std::array<int, i18n::kInputCount> LampTops() {
  std::array<int, i18n::kInputCount> tops{};
  for (int i = 0; i < i18n::kInputCount; ++i) tops[i] = 104 + i * 32 + 2;
  return tops;
}

}  // namespace

StatesDisplay::StatesDisplay(
    QWidget* form, const std::array<QLineEdit*, i18n::kInputCount>& edits,
    std::function<ClockText()> clock, std::filesystem::path logDirectory,
    ErrorDisplay showError)
    : QObject(form),
      clock_(std::move(clock)),
      lamps_(form, kLampLeft, LampTops()) {
  setObjectName(QStringLiteral("StatesDisplay"));
  // Under the relay names, below the log view.
  button_ = new QPushButton(form);
  button_->setObjectName(QStringLiteral("TimelineButton"));
  button_->setGeometry(472, 618, 121, 25);
  // The array of pointers is copied, since the lambda outlives the constructor's argument; the
  // text is read at each call. Inputs count from 1, and at() throws for a number outside the
  // array.
  auto names = [edits](int input) {
    return edits.at(static_cast<std::size_t>(input - 1))->text();
  };
  window_ =
      new TimelineWindow(run_, dump_, names, clock_, std::move(logDirectory),
                         std::move(showError), form);
  connect(button_, &QPushButton::clicked, window_, [this] {
    window_->show();
    window_->raise();
    window_->activateWindow();
  });
  for (QLineEdit* edit : edits) {
    connect(edit, &QLineEdit::textChanged, window_, [this] {
      window_->RunView()->update();
      window_->DumpView()->update();
    });
  }
  // Comes last, as it needs the button, the lamps and the window.
  SetLanguage(language_);
}

timeline::Seconds StatesDisplay::Now() const {
  return timeline::SecondsOf(clock_().moment);
}

// Reads run_, so callers must change the model first.
void StatesDisplay::ShowLamps() {
  lamps_.Show(run_.CurrentStates(), language_, run_.LineLostNow());
}

void StatesDisplay::LineLost() {
  run_.LineLost(Now());
  ShowLamps();
  window_->RunChanged();
}

void StatesDisplay::LineBack() {
  run_.LineBack(Now());
  ShowLamps();
  window_->RunChanged();
}

void StatesDisplay::RunStarted() {
  run_.StartRun(Now());
  ShowLamps();
  window_->RunChanged();
}

void StatesDisplay::RunStopped() {
  run_.StopRun(Now());
  ShowLamps();
  window_->RunChanged();
}

void StatesDisplay::StatusReport(const decoder::InputStates& states) {
  run_.AddReport(Now(), timeline::PackStates(states));
  ShowLamps();
  window_->RunChanged();
}

void StatesDisplay::MemoryDumpBegin() {
  dump_.BeginDump();
  window_->DumpChanged();
}

void StatesDisplay::DumpCell(const decoder::DumpCellBytes& c,
                             const decoder::InputStates& states) {
  dump_.AddCell({c.year, c.month, c.day, c.hour, c.minute, c.second},
                timeline::PackStates(states));
  // One redraw for all cells of the dump, once its chunk is handled.
  if (dumpShown_) return;
  // Set before queueing, so further cells only enter the model: 50 cells handled before the event
  // loop runs again cost one redraw. The queued call clears the flag before it redraws, so a later
  // cell can queue the next one.
  dumpShown_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        dumpShown_ = false;
        window_->DumpChanged();
      },
      Qt::QueuedConnection);
}

void StatesDisplay::SetLanguage(i18n::Language language) {
  language_ = language;
  button_->setText(FromUtf8(i18n::TimelineButtonCaption[language]));
  ShowLamps();
  window_->SetLanguage(language);
}
