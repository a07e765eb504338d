/*
 * Builds the window's widgets at fixed pixel places, swaps their captions between languages and
 * carries the settings to and from them. CreateForm1Controls must run first: it fills the pointers
 * that the other methods use unchecked. A language value serves as an index both into the caption
 * tables and into the row of language buttons, so Latvian, Russian and English must keep the order
 * of RadioButton1 to RadioButton3. The language buttons alone are fitted to the font, at creation
 * and again whenever the form's font changes.
 */
#include "app/form1_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <limits>

#include "app/platform_text.h"
#include "i18n/format.h"
#include "i18n/operator_texts.h"
#include "logview/log_view.h"
#include "station/qt_text.h"
#include "widgets/tool_tip_text.h"

namespace {

// The language buttons fitted again when the window's font changes.
class RefitOnFontChange : public QObject {
 public:
  // A child of the form, so it is deleted with it. It keeps a reference, so the controls struct
  // must not move or go away while the form can still receive events.
  RefitOnFontChange(QObject* parent, Form1Controls& controls)
      : QObject(parent), controls_(controls) {}
  // By the time the event arrives the form already has its new font, which the fitting reads. The
  // fonts set on the buttons send their events to the buttons, not to the form, so this does not
  // call itself again. The base class returns false, which lets the form handle the event too.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange) controls_.FitLanguageButtons();
    return QObject::eventFilter(watched, event);
  }

 private:
  Form1Controls& controls_;
};

// Relay table rows: label position and width, field position.
struct RelayRow {
  const char* label;
  int labelLeft;
  int labelWidth;
  // The object name alone: each field has the same left edge and width, and its top follows from
  // the row's index.
  const char* edit;
};
// The index is the input's: row i goes with RelayLabel[i], DefaultRelayName[i] and relayNames[i],
// so rows must not be reordered on their own. The names jump from Edit8 to Edit13 because Edit9 to
// Edit12 are the fields of GroupBox1.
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

// The extra arguments go before the parent, the order in which Qt's constructors take a text and a
// parent. The parent owns the widget, so nobody deletes the returned pointer.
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

// The family is looked up first because a QFont made with a missing family does not fail: Qt
// quietly substitutes another one, and the system's UI font would never be chosen.
QFont WindowFontOf() {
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

// Constructor and destructor are defined here because the header only forward-declares QStyle, and
// the unique_ptr needs the complete type to delete it.
Form1Controls::Form1Controls() = default;
Form1Controls::~Form1Controls() = default;

QFont Form1Font() { return WindowFontOf(); }

// English is also the answer when no button is checked at all.
i18n::Language Form1Controls::LanguageChosen() const {
  if (RadioButton1->isChecked()) return i18n::lgLatvian;
  if (RadioButton2->isChecked()) return i18n::lgRussian;
  return i18n::lgEnglish;
}

// ClickFocus keeps a button usable with the mouse but takes it out of the Tab chain. The checked
// state is read once, so this has to run again after every change of the selection.
void Form1Controls::UpdateLanguageTabStops() {
  for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3}) {
    b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// Labels are sized again after each new text, since a longer translation would otherwise be cut at
// the old width. Buttons and check boxes keep their fixed size.
void Form1Controls::ShowCaptions(i18n::Language language) {
  const i18n::Captions& c = i18n::CaptionTable[language];
  Label2->setText(FromUtf8(c.label2));
  Label2->adjustSize();
  Button1->setText(FromUtf8(c.button1));
  Button2->setText(FromUtf8(c.button2));
  Button3->setText(FromUtf8(c.button3Prefix) + LogFolderCaption());
  GroupBox1->setTitle(FromUtf8(c.groupBox1));
  // The first pair is spelled out so that the element type of the list can be deduced; the others
  // convert to it.
  for (auto [label, text] : {std::pair{Label11, c.label11},
                             {Label12, c.label12},
                             {Label13, c.label13},
                             {Label14, c.label14}}) {
    label->setText(FromUtf8(text));
    label->adjustSize();
  }
  CheckBox1->setText(FromUtf8(c.checkBox1));
  // What a save does, where the operator looks before pressing it.
  Button3->setToolTip(ToolTipText(FromUtf8(i18n::FormatText(
      i18n::SaveButtonTipFormat[language],
      {LogFolderCaption().toStdString(), std::string(c.checkBox1)}))));
  CheckBox1->setToolTip(
      ToolTipText(FromUtf8(i18n::EmptyAfterSaveTip[language])));
  CheckBox2->setText(FromUtf8(i18n::ReconnectCaption[language]));
}

void Form1Controls::FitLanguageButtons() {
  // The designer's places leave each caption the room up to the next
  // button's circle; a font wider than the designer's (another family where
  // its own is missing) would run into it. Such a font is made smaller for
  // the three buttons alone, the places stay.
  constexpr int kGap = 4;
  QRadioButton* const buttons[] = {RadioButton1, RadioButton2, RadioButton3};
  // The room is 60, 60 and 65 pixels: 624 - 560 - 4, 688 - 624 - 4, and the frame's right edge 761
  // less 8 less 688. These numbers repeat the places given in CreateForm1Controls and must change
  // together with them.
  const int room[] = {624 - 560 - kGap, 688 - 624 - kGap, 552 + 209 - 8 - 688};
  // The search starts from the form's font, not from the buttons' own, which an earlier call may
  // have made smaller. So the buttons grow back when the form's font allows it.
  QFont font = RadioGroup1->parentWidget()->font();
  // Measured on a throwaway button with the same text and style, so the real ones do not change
  // size on the screen while the search runs.
  auto fits = [&](const QFont& f) {
    for (int i = 0; i < 3; ++i) {
      QRadioButton probe(buttons[i]->text());
      probe.setFont(f);
      probe.setStyle(buttons[i]->style());
      if (probe.sizeHint().width() > room[i]) return false;
    }
    return true;
  };
  // Half a point at a time, down to 5 points, where the search ends even if a caption is still too
  // wide: from 8 points that is six steps at most. A font sized in pixels reports -1 here and is
  // left as it is.
  while (!fits(font) && font.pointSizeF() > 5.0) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  // All three get the same size, even when only one caption was too wide.
  for (QRadioButton* b : buttons) {
    b->setFont(font);
  }
}

// The texts are handed over just as typed, neither trimmed nor parsed, so numbers such as the
// speed have to be checked by whoever uses them. A setting added here needs its counterpart in
// ShowSettings.
StationSettings Form1Controls::SettingsShown() const {
  StationSettings s;
  for (int i = 0; i < i18n::kInputCount; ++i)
    s.relayNames[i] = RelayEdits[i]->text();
  s.port = Edit9->text();
  s.speed = Edit10->text();
  s.dataBits = Edit11->text();
  s.autoSavePeriod = Edit12->text();
  s.clearAfterSave = CheckBox1->isChecked();
  s.reconnect = CheckBox2->isChecked();
  s.language = LanguageChosen();
  return s;
}

// Handlers connected to these controls run during the call, while later controls still hold their
// old values. The language comes last, so its handler finds all the others set.
void Form1Controls::ShowSettings(const StationSettings& s) {
  for (int i = 0; i < i18n::kInputCount; ++i)
    RelayEdits[i]->setText(s.relayNames[i]);
  Edit9->setText(s.port);
  Edit10->setText(s.speed);
  Edit11->setText(s.dataBits);
  Edit12->setText(s.autoSavePeriod);
  CheckBox1->setChecked(s.clearAfterSave);
  CheckBox2->setChecked(s.reconnect);
  QRadioButton* const buttons[] = {RadioButton1, RadioButton2, RadioButton3};
  // The language is used as an index and must be 0 to 2. Selecting the button that is selected
  // already emits nothing, so no handler runs in that case.
  buttons[s.language]->setChecked(true);
}

// Meant to run once for a form, which then owns the widgets. Later widgets lie above earlier ones,
// and several steps below rely on the controls before them.
void CreateForm1Controls(QWidget* form, Form1Controls& c,
                         station::PortLister portLister,
                         std::function<i18n::Language()> language) {
  c.Label1 =
      MakeLabel(form, "Label1", 16, 40, 249, 13, FromUtf8(i18n::InitialLabel1));
  // The first captions are Latvian, in step with RadioButton1 being checked further down.
  const i18n::Captions& lv = i18n::CaptionTable[i18n::lgLatvian];
  c.Button1 =
      Make<QPushButton>(form, "Button1", 16, 64, 193, 25, FromUtf8(lv.button1));
  c.Button2 = Make<QPushButton>(form, "Button2", 224, 64, 201, 25,
                                FromUtf8(lv.button2));
  // Hidden explicitly, so showing the form does not bring it up.
  c.Button2->hide();
  c.Memo1 = Make<LogView>(form, "Memo1", 16, 104, 409, 505);
  c.Label2 = MakeLabel(form, "Label2", 448, 80, 87, 13, FromUtf8(lv.label2));

  for (int i = 0; i < i18n::kInputCount; ++i) {
    const RelayRow& row = kRelayRows[i];
    // Row 0 is at 104, row 8 at 360 and row 15 at 584; label and field share the top.
    const int top = kRelayTop + i * kRelayPitch;
    c.RelayLabels[i] =
        MakeLabel(form, row.label, row.labelLeft, top, row.labelWidth, 13,
                  FromUtf8(i18n::RelayLabel[i]));
    c.RelayEdits[i] = Make<QLineEdit>(form, row.edit, 472, top, 121, 21,
                                      FromUtf8(i18n::DefaultRelayName[i]));
  }

  c.Button3 =
      Make<QPushButton>(form, "Button3", 616, 64, 145, 25,
                        FromUtf8(lv.button3Prefix) + LogFolderCaption());
  c.GroupBox1 = Make<QGroupBox>(form, "GroupBox1", 624, 104, 129, 249,
                                FromUtf8(lv.groupBox1));
  c.Label11 =
      MakeLabel(c.GroupBox1, "Label11", 8, 16, 56, 13, FromUtf8(lv.label11));
  c.Edit9 = Make<QLineEdit>(c.GroupBox1, "Edit9", 8, 32, 105, 21,
                            QStringLiteral("2"));
  // Both parameters are moved away here, so nothing after this line may use them.
  c.PortList =
      new PortListMenu(c.Edit9, std::move(portLister), std::move(language));
  c.Label12 =
      MakeLabel(c.GroupBox1, "Label12", 8, 56, 31, 13, FromUtf8(lv.label12));
  c.Edit10 = Make<QLineEdit>(c.GroupBox1, "Edit10", 8, 72, 105, 21,
                             QStringLiteral("9600"));
  c.Label13 =
      MakeLabel(c.GroupBox1, "Label13", 8, 96, 71, 13, FromUtf8(lv.label13));
  c.Edit11 = Make<QLineEdit>(c.GroupBox1, "Edit11", 8, 112, 105, 21,
                             QStringLiteral("8"));
  c.Label14 =
      MakeLabel(c.GroupBox1, "Label14", 8, 144, 111, 13, FromUtf8(lv.label14));
  c.Edit12 = Make<QLineEdit>(c.GroupBox1, "Edit12", 8, 160, 105, 21,
                             QStringLiteral("21600"));
  c.CheckBox1 = Make<QCheckBox>(c.GroupBox1, "CheckBox1", 8, 192, 113, 17,
                                FromUtf8(lv.checkBox1));
  c.CheckBox1->setChecked(true);
  c.CheckBox2 =
      Make<QCheckBox>(c.GroupBox1, "CheckBox2", 8, 216, 117, 17,
                      FromUtf8(i18n::ReconnectCaption[i18n::lgLatvian]));
  c.CheckBox2->setChecked(true);
  // Fields take text of any length (QLineEdit stops at 32767 by default).
  for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
    // The search goes through all levels, so it reaches the fields inside GroupBox1 too. A field
    // created after this loop would keep the default limit.
    edit->setMaxLength(std::numeric_limits<int>::max());
  }

  c.RadioGroup1 = Make<QGroupBox>(form, "RadioGroup1", 552, 8, 209, 41,
                                  FromUtf8(i18n::RadioGroup1Caption));
  // Both frames draw their caption on the frame line, as the layout expects
  // (the default style puts it above the frame, over the first control).
  c.frameStyle.reset(QStyleFactory::create(QStringLiteral("Windows")));
  // The factory returns null for a style it does not know, and the frames then keep the default
  // one. setStyle takes no ownership, which is why the struct holds the style, and it does not
  // pass to child widgets, so the fields inside GroupBox1 look as before.
  if (c.frameStyle) {
    c.GroupBox1->setStyle(c.frameStyle.get());
    c.RadioGroup1->setStyle(c.frameStyle.get());
  }
  // The language buttons are children of the form, not of RadioGroup1, so their places are in the
  // form's coordinates.
  c.RadioButton1 = Make<QRadioButton>(
      form, "RadioButton1", 560, 24, 113, 17,
      FromUtf8(i18n::LanguageButtonCaption[i18n::lgLatvian]));
  c.RadioButton2 = Make<QRadioButton>(
      form, "RadioButton2", 624, 24, 81, 17,
      FromUtf8(i18n::LanguageButtonCaption[i18n::lgRussian]));
  c.RadioButton3 = Make<QRadioButton>(
      form, "RadioButton3", 688, 24, 65, 17,
      FromUtf8(i18n::LanguageButtonCaption[i18n::lgEnglish]));
  // The group only links the buttons and does not own them; it goes with the form.
  c.languageGroup = new QButtonGroup(form);
  c.languageGroup->setExclusive(true);
  c.languageGroup->addButton(c.RadioButton1);
  c.languageGroup->addButton(c.RadioButton2);
  c.languageGroup->addButton(c.RadioButton3);
  c.RadioButton1->setChecked(true);
  // The buttons are drawn over the frame, which is only a caption.
  c.RadioButton1->raise();
  // The order matters because the buttons overlap: RadioButton1 reaches to 560 + 113 = 673, past
  // the left edge of RadioButton2 at 624. The later button must be on top, or clicks on its circle
  // would go to the one before.
  c.RadioButton2->raise();
  c.RadioButton3->raise();
  // Fitting needs the buttons' texts and styles and RadioGroup1, so it comes after all of them.
  // The filter is installed last for the same reason: a font change before this point would reach
  // pointers not yet set.
  c.FitLanguageButtons();
  form->installEventFilter(new RefitOnFontChange(form, c));

  // The trace: hidden until TEST LOG, its lines not wrapped.
  c.Memo2 = Make<LogView>(form, "Memo2", 624, 368, 129, 217);
  c.Memo2->SetWrapping(false);
  c.Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c.Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c.Memo2->hide();
  c.Button4 = Make<QPushButton>(form, "Button4", 640, 592, 97, 17,
                                FromUtf8(i18n::Button4Caption));

  // Tab order of the controls table; the group box's fields come in its place.
  QWidget* order[] = {
      c.Button1,        c.Button2,        c.Memo1,          c.RelayEdits[0],
      c.RelayEdits[1],  c.RelayEdits[2],  c.RelayEdits[3],  c.RelayEdits[4],
      c.RelayEdits[5],  c.RelayEdits[6],  c.RelayEdits[7],  c.Button3,
      c.Edit9,          c.Edit10,         c.Edit11,         c.Edit12,
      c.CheckBox1,      c.CheckBox2,      c.RelayEdits[8],  c.RelayEdits[9],
      c.RelayEdits[10], c.RelayEdits[11], c.RelayEdits[12], c.RelayEdits[13],
      c.RelayEdits[14], c.RelayEdits[15], c.RadioButton1,   c.RadioButton2,
      c.RadioButton3,   c.Memo2,          c.Button4};
  // Each call puts the second widget right after the first, so the pairs must run from front to
  // back. The 31 entries make 30 calls. Hidden widgets keep their place in the chain and are
  // passed over until shown.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget::setTabOrder(order[i], order[i + 1]);
  }
}
