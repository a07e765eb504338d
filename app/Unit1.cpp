#include "app/Unit1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "app/error_display.h"
#include "app/program_icon.h"
#include "app/states_display.h"
#include "comm32/tcomm32.h"
#include "diag/trace_lines.h"
#include "logview/log_view.h"
#include "station/log_journal.h"
#include "station/qt_text.h"

namespace {

// Relay table rows: label position and width, field position.
struct RelayRow {
  const char* label;
  int labelLeft;
  int labelWidth;
  const char* edit;
};
constexpr std::array<RelayRow, i18n::kInputCount> kRelayRows = {{
    {"Label3", 440, 14, "Edit1"},
    {"Label4", 440, 14, "Edit2"},
    {"Label5", 440, 14, "Edit3"},
    {"Label6", 440, 14, "Edit4"},
    {"Label7", 440, 14, "Edit5"},
    {"Label8", 440, 14, "Edit6"},
    {"Label9", 440, 14, "Edit7"},
    {"Label10", 440, 14, "Edit8"},
    {"Label16", 440, 14, "Edit13"},
    {"Label17", 432, 33, "Edit14"},
    {"Label18", 432, 33, "Edit15"},
    {"Label19", 432, 33, "Edit16"},
    {"Label20", 432, 34, "Edit17"},
    {"Label21", 432, 33, "Edit18"},
    {"Label22", 432, 32, "Edit19"},
    {"Label23", 432, 34, "Edit20"},
}};
constexpr int kRelayTop = 104;
constexpr int kRelayPitch = 32;

template <typename W, typename... Args>
W* Make(QWidget* parent, const char* name, int left, int top, int width,
        int height, Args&&... args) {
  W* w = new W(std::forward<Args>(args)..., parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(left, top, width, height);
  return w;
}

// A self-sizing label: keeps its top-left corner, takes its caption's size.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top,
                  int width, int height, const QString& caption) {
  QLabel* label = Make<QLabel>(parent, name, left, top, width, height);
  label->setText(caption);
  label->adjustSize();
  return label;
}

QFont WindowFont() {
  // "MS Sans Serif" 8 pt where installed, else the system's UI font at 8 pt.
  QFont font =
      QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))
          ? QFont(QStringLiteral("MS Sans Serif"))
          : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  // The layout was drawn for a narrow 8-pt face; the usual Linux UI faces
  // are wider, so take their semi-condensed cut where there is one.
  if (font.family() != QStringLiteral("MS Sans Serif")) {
    font.setStretch(QFont::SemiCondensed);
  }
  return font;
}

}  // namespace

namespace {

station::StationOptions StationOptionsOf(
    const WindowOptions& w,
    std::function<bool(const std::string&)> askToClose) {
  station::StationOptions s;
  s.logDirectory = w.logDirectory;
  s.journalFolder = w.journalFolder;
  s.clock = w.clock;
  s.askToClose = std::move(askToClose);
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
  setFont(WindowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  move(43, 80);
  resize(801, 655);
  CreateControls();
  WireEvents();
  WireStation();
  RestoreSettings();
  if (!options_.portPreset.isEmpty()) Edit9->setText(options_.portPreset);
  PushSettings();
}

TForm1::~TForm1() {
  // The station goes first; the views keep no pointer into its lines.
  Memo1->SetBeforeRefresh({});
  Memo1->ShowLines(nullptr);
  Memo2->ShowLines(nullptr);
  delete station_;
}

void TForm1::CreateControls() {
  Label1 = MakeLabel(this, "Label1", 16, 40, 249, 13, Q(i18n::InitialLabel1));
  const i18n::Captions& lv = i18n::CaptionTable[i18n::lgLatvian];
  Button1 = Make<QPushButton>(this, "Button1", 16, 64, 193, 25, Q(lv.button1));
  Button2 = Make<QPushButton>(this, "Button2", 224, 64, 201, 25, Q(lv.button2));
  Button2->hide();
  Memo1 = Make<LogView>(this, "Memo1", 16, 104, 409, 505);
  Memo1->ShowLines(&station_->Log());
  Memo1->SetBeforeRefresh([this] { station_->LinesShowing(); });
  Label2 = MakeLabel(this, "Label2", 448, 80, 87, 13, Q(lv.label2));

  for (int i = 0; i < i18n::kInputCount; ++i) {
    const RelayRow& row = kRelayRows[i];
    const int top = kRelayTop + i * kRelayPitch;
    RelayLabels[i] = MakeLabel(this, row.label, row.labelLeft, top,
                               row.labelWidth, 13, Q(i18n::RelayLabel[i]));
    RelayEdits[i] = Make<QLineEdit>(this, row.edit, 472, top, 121, 21,
                                    Q(i18n::DefaultRelayName[i]));
  }

  Button3 = Make<QPushButton>(this, "Button3", 616, 64, 145, 25,
                              Q(lv.button3Prefix) + LogFolderCaption());
  GroupBox1 =
      Make<QGroupBox>(this, "GroupBox1", 624, 104, 129, 249, Q(lv.groupBox1));
  Label11 = MakeLabel(GroupBox1, "Label11", 8, 16, 56, 13, Q(lv.label11));
  Edit9 =
      Make<QLineEdit>(GroupBox1, "Edit9", 8, 32, 105, 21, QStringLiteral("2"));
  PortList = new PortListMenu(
      Edit9,
      options_.portLister ? options_.portLister : comm32::SystemPortEntries,
      [this] { return Language(); });
  Label12 = MakeLabel(GroupBox1, "Label12", 8, 56, 31, 13, Q(lv.label12));
  Edit10 = Make<QLineEdit>(GroupBox1, "Edit10", 8, 72, 105, 21,
                           QStringLiteral("9600"));
  Label13 = MakeLabel(GroupBox1, "Label13", 8, 96, 71, 13, Q(lv.label13));
  Edit11 = Make<QLineEdit>(GroupBox1, "Edit11", 8, 112, 105, 21,
                           QStringLiteral("8"));
  Label14 = MakeLabel(GroupBox1, "Label14", 8, 144, 111, 13, Q(lv.label14));
  Edit12 = Make<QLineEdit>(GroupBox1, "Edit12", 8, 160, 105, 21,
                           QStringLiteral("21600"));
  CheckBox1 =
      Make<QCheckBox>(GroupBox1, "CheckBox1", 8, 192, 113, 17, Q(lv.checkBox1));
  CheckBox1->setChecked(true);
  CheckBox2 = Make<QCheckBox>(GroupBox1, "CheckBox2", 8, 216, 117, 17,
                              Q(i18n::ReconnectCaption[i18n::lgLatvian]));
  CheckBox2->setChecked(true);
  // Fields take text of any length (QLineEdit stops at 32767 by default).
  for (QLineEdit* edit : findChildren<QLineEdit*>()) {
    edit->setMaxLength(std::numeric_limits<int>::max());
  }

  RadioGroup1 = Make<QGroupBox>(this, "RadioGroup1", 552, 8, 209, 41,
                                Q(i18n::RadioGroup1Caption));
  // Both frames draw their caption on the frame line, as the layout expects
  // (the default style puts it above the frame, over the first control).
  frameStyle_.reset(QStyleFactory::create(QStringLiteral("Windows")));
  if (frameStyle_) {
    GroupBox1->setStyle(frameStyle_.get());
    RadioGroup1->setStyle(frameStyle_.get());
  }
  RadioButton1 =
      Make<QRadioButton>(this, "RadioButton1", 560, 24, 113, 17,
                         Q(i18n::LanguageButtonCaption[i18n::lgLatvian]));
  RadioButton2 =
      Make<QRadioButton>(this, "RadioButton2", 624, 24, 81, 17,
                         Q(i18n::LanguageButtonCaption[i18n::lgRussian]));
  RadioButton3 =
      Make<QRadioButton>(this, "RadioButton3", 688, 24, 65, 17,
                         Q(i18n::LanguageButtonCaption[i18n::lgEnglish]));
  languageGroup_ = new QButtonGroup(this);
  languageGroup_->setExclusive(true);
  languageGroup_->addButton(RadioButton1);
  languageGroup_->addButton(RadioButton2);
  languageGroup_->addButton(RadioButton3);
  RadioButton1->setChecked(true);
  UpdateLanguageTabStops();
  // The buttons are drawn over the frame, which is only a caption.
  RadioButton1->raise();
  RadioButton2->raise();
  RadioButton3->raise();

  // The trace on the same store and view as the log: its cost per line
  // stays the same however long it runs. Lines are not wrapped.
  Memo2 = Make<LogView>(this, "Memo2", 624, 368, 129, 217);
  Memo2->ShowLines(&station_->Trace());
  Memo2->SetWrapping(false);
  Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo2->AppendLine(i18n::Memo2InitialLine);
  Memo2->LinesAppended();
  Memo2->hide();
  Button4 = Make<QPushButton>(this, "Button4", 640, 592, 97, 17,
                              Q(i18n::Button4Caption));

  // Tab order of the controls table; the group box's fields come in its place.
  QWidget* order[] = {
      Button1,        Button2,        Memo1,          RelayEdits[0],
      RelayEdits[1],  RelayEdits[2],  RelayEdits[3],  RelayEdits[4],
      RelayEdits[5],  RelayEdits[6],  RelayEdits[7],  Button3,
      Edit9,          Edit10,         Edit11,         Edit12,
      CheckBox1,      CheckBox2,      RelayEdits[8],  RelayEdits[9],
      RelayEdits[10], RelayEdits[11], RelayEdits[12], RelayEdits[13],
      RelayEdits[14], RelayEdits[15], RadioButton1,   RadioButton2,
      RadioButton3,   Memo2,          Button4};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(order[i], order[i + 1]);
  }

  Timer1 = station_->AutoSaveTimer();
  Comm321 = station_->Comm();

  states_ = new StatesDisplay(
      this, RelayEdits, [this] { return options_.clock(); },
      options_.logDirectory, options_.showError);
  setTabOrder(Button4, states_->Button());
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

void TForm1::UpdateLanguageTabStops() {
  for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3}) {
    b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

i18n::Language TForm1::Language() const {
  if (RadioButton1->isChecked()) return i18n::lgLatvian;
  if (RadioButton2->isChecked()) return i18n::lgRussian;
  return i18n::lgEnglish;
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
  Label1->setText(Prompt(language));
  Label1->adjustSize();
  const i18n::Captions& c = i18n::CaptionTable[language];
  Label2->setText(Q(c.label2));
  Label2->adjustSize();
  Button1->setText(Q(c.button1));
  Button2->setText(Q(c.button2));
  Button3->setText(Q(c.button3Prefix) + LogFolderCaption());
  GroupBox1->setTitle(Q(c.groupBox1));
  for (auto [label, text] : {std::pair{Label11, c.label11},
                             {Label12, c.label12},
                             {Label13, c.label13},
                             {Label14, c.label14}}) {
    label->setText(Q(text));
    label->adjustSize();
  }
  CheckBox1->setText(Q(c.checkBox1));
  CheckBox2->setText(Q(i18n::ReconnectCaption[language]));
  if (states_) states_->SetLanguage(language);
}
