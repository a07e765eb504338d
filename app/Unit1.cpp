#include "app/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/error_display.h"
#include "app/operator_notifier.h"
#include "app/program_icon.h"
#include "app/save_note.h"
#include "app/states_display.h"
#include "app/window_broker_link.h"
#include "logview/log_view.h"
#include "station/qt_text.h"

namespace {

station::StationOptions StationOptionsOf(
    const WindowOptions& w,
    std::function<bool(const std::string&)> askToClose) {
  station::StationOptions s;
  s.logDirectory = w.logDirectory;
  s.journalFolder = w.journalFolder;
  s.clock = w.clock;
  s.askToClose = std::move(askToClose);
  s.logMemoryCap = w.logMemoryCap;
  s.traceFirstLine = i18n::Memo2InitialLine;  // the designer's
  return s;
}

}  // namespace

TForm1::TForm1(WindowOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      station_(new station::Station(
          StationOptionsOf(options_,
                           [this](const std::string& reason) {
                             return AskToCloseUnsaved(reason);
                           }),
          this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Relay Monitor"));
  setWindowIcon(ProgramIcon());
  setFont(Form1Font());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  move(43, 80);
  resize(801, 655);
  CreateForm1Controls(
      this, *this,
      options_.portLister ? options_.portLister : station::SystemPorts,
      [this] { return Language(); });
  UpdateLanguageTabStops();
  Memo1->ShowLines(&station_->Log());
  // The trace on the same store and view as the log: its cost per line
  // stays the same however long it runs.
  Memo2->ShowLines(&station_->Trace());
  states_ = new StatesDisplay(
      this, RelayEdits, [this] { return options_.clock(); },
      options_.logDirectory, options_.showError);
  setTabOrder(Button4, states_->Button());
  // Before the window's own handlers of the station: a notification goes
  // out before a box of the same event waits for its OK.
  notifier_ = new OperatorNotifier(
      *station_, states_->Lamps(),
      {[this] { return Language(); },
       [this] { return station_->Line().Port(); },
       [this](int input) { return RelayEdits.at(input - 1)->text(); },
       options_.settingsFile},
      this);
  LabelSaved = new SaveNote(this);
  WireEvents();
  WireStation();
  RestoreSettings();
  if (!options_.portPreset.isEmpty()) Edit9->setText(options_.portPreset);
  PushSettings();
  broker_ =
      new WindowBrokerLink(*station_, this, [this] { return Language(); });
  broker_->Start(options_.settingsFile);
  settingsWrite_ = new QTimer(this);
  settingsWrite_->setObjectName(QStringLiteral("SettingsWriteTimer"));
  settingsWrite_->setSingleShot(true);
  settingsWrite_->setInterval(1000);
  connect(settingsWrite_, &QTimer::timeout, this,
          [this] { RememberSettings(); });
  // A port given on the command line is a change of the field.
  if (!options_.portPreset.isEmpty()) ScheduleSettingsWrite();
}

TForm1::~TForm1() {
  broker_->Stop();  // "offline" while the station still stands
  // The station goes first; the views keep no pointer into its lines.
  Memo1->ShowLines(nullptr);
  Memo2->ShowLines(nullptr);
  delete station_;
}

void TForm1::WireEvents() {
  auto guard = [this](void (TForm1::*handler)()) {
    return [this, handler] { RunGuarded([&] { (this->*handler)(); }); };
  };
  connect(Button1, &QPushButton::clicked, this, guard(&TForm1::Button1Click));
  connect(Button2, &QPushButton::clicked, this, guard(&TForm1::Button2Click));
  connect(Button3, &QPushButton::clicked, this, guard(&TForm1::Button3Click));
  connect(Button4, &QPushButton::clicked, this, guard(&TForm1::Button4Click));
  // A language handler runs when its button becomes selected, not when the
  // selected one is clicked again.
  const std::pair<QRadioButton*, void (TForm1::*)()> languages[] = {
      {RadioButton1, &TForm1::RadioButton1Click},
      {RadioButton2, &TForm1::RadioButton2Click},
      {RadioButton3, &TForm1::RadioButton3Click}};
  for (auto [button, handler] : languages) {
    connect(button, &QRadioButton::toggled, this,
            [this, run = guard(handler)](bool checked) {
              UpdateLanguageTabStops();
              if (checked) run();
            });
  }
  // The settings go to the station as they change.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    connect(edit, &QLineEdit::textChanged, this, [this] { PushSettings(); });
  }
  for (QCheckBox* box : {CheckBox1, CheckBox2}) {
    connect(box, &QCheckBox::toggled, this, [this] { PushSettings(); });
  }
}

void TForm1::Comm321ReceiveData(const std::uint8_t* buffer,
                                std::size_t length) {
  station_->ReceiveChunk(buffer, length);
}

// --- Raw input trace --------------------------------------------------------

void TForm1::Button4Click() {
  if (button4Tag_ == 0) {
    Memo2->show();
    button4Tag_ = 1;
  } else {
    button4Tag_ = 0;
    Memo2->hide();
  }
  station_->SetTraceOn(button4Tag_ == 1);
}

// --- Interface language -----------------------------------------------------

void TForm1::RadioButton1Click() { ApplyLanguage(i18n::lgLatvian); }
void TForm1::RadioButton2Click() { ApplyLanguage(i18n::lgRussian); }
void TForm1::RadioButton3Click() { ApplyLanguage(i18n::lgEnglish); }

void TForm1::ApplyLanguage(i18n::Language language) {
  station_->SetLanguage(language);
  ScheduleSettingsWrite();
  Label1->setText(Prompt(language));
  Label1->adjustSize();
  ShowCaptions(language);
  if (states_) states_->SetLanguage(language);
  if (notifier_) notifier_->SetLanguage(language);
  if (LabelSaved) LabelSaved->SetLanguage(language);
  if (broker_) broker_->ShowStatus();
}
