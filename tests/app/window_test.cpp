#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/Unit1.h"
#include "app/states_display.h"
#include "logview/log_view.h"

namespace {

struct ControlCase {
  const char* name;
  const char* parent;  // "Form1" or "GroupBox1"
  QRect geometry;      // labels: only the top-left corner is fixed
  const char* text;    // caption or field text; nullptr: not checked
  bool visible;
};

// The window as it opens: position, size, caption or text, visibility.
const ControlCase kControls[] = {
    {"Label1",
     "Form1",
     {16, 40, 0, 0},
     "Uzspiediet Start COM un palaidīsiet kontroles ierīci. ",
     true},
    {"Button1", "Form1", {16, 64, 193, 25}, "Start COM", true},
    {"Button2", "Form1", {224, 64, 201, 25}, "Stop COM", false},
    {"Memo1", "Form1", {16, 104, 409, 505}, nullptr, true},
    {"Label2", "Form1", {448, 80, 0, 0}, "Releju nosaukums", true},
    {"Button3", "Form1", {616, 64, 145, 25}, "Saglabāt uz ~/kelmira", true},
    {"GroupBox1", "Form1", {624, 104, 129, 249}, "Uzstadišanas", true},
    {"Label11", "GroupBox1", {8, 16, 0, 0}, "№COM port", true},
    {"Edit9", "GroupBox1", {8, 32, 105, 21}, "2", true},
    {"Label12", "GroupBox1", {8, 56, 0, 0}, "atrums", true},
    {"Edit10", "GroupBox1", {8, 72, 105, 21}, "9600", true},
    {"Label13", "GroupBox1", {8, 96, 0, 0}, "Daudzums. Bit.", true},
    {"Edit11", "GroupBox1", {8, 112, 105, 21}, "8", true},
    {"Label14", "GroupBox1", {8, 144, 0, 0}, "Autom saglab laiks sek.", true},
    {"Edit12", "GroupBox1", {8, 160, 105, 21}, "21600", true},
    {"CheckBox1", "GroupBox1", {8, 192, 113, 17}, "Auto saglabašana", true},
    {"RadioGroup1",
     "Form1",
     {552, 8, 209, 41},
     "Valoda         Язык             Language",
     true},
    {"RadioButton1", "Form1", {560, 24, 113, 17}, "Latviešu", true},
    {"RadioButton2", "Form1", {624, 24, 81, 17}, "Русский", true},
    {"RadioButton3", "Form1", {688, 24, 65, 17}, "English", true},
    {"Memo2", "Form1", {624, 368, 129, 217}, "TEST", false},
    {"Button4", "Form1", {640, 592, 97, 17}, "TEST LOG", true},
    // The relay table: label at the row's left, field at 472, rows 32 apart.
    {"Label3", "Form1", {440, 104, 0, 0}, "N1", true},
    {"Edit1", "Form1", {472, 104, 121, 21}, "NDP2", true},
    {"Label4", "Form1", {440, 136, 0, 0}, "N2", true},
    {"Edit2", "Form1", {472, 136, 121, 21}, "N1IP1", true},
    {"Label5", "Form1", {440, 168, 0, 0}, "N3", true},
    {"Edit3", "Form1", {472, 168, 121, 21}, "1-3SP", true},
    {"Label6", "Form1", {440, 200, 0, 0}, "N4", true},
    {"Edit4", "Form1", {472, 200, 121, 21}, "CDP2", true},
    {"Label7", "Form1", {440, 232, 0, 0}, "N5", true},
    {"Edit5", "Form1", {472, 232, 121, 21}, "5SP", true},
    {"Label8", "Form1", {440, 264, 0, 0}, "N6", true},
    {"Edit6", "Form1", {472, 264, 121, 21}, "2-4SP", true},
    {"Label9", "Form1", {440, 296, 0, 0}, "N7", true},
    {"Edit7", "Form1", {472, 296, 121, 21}, "COS", true},
    {"Label10", "Form1", {440, 328, 0, 0}, "N8", true},
    {"Edit8", "Form1", {472, 328, 121, 21}, "6 SP", true},
    {"Label16", "Form1", {440, 360, 0, 0}, "N9", true},
    {"Edit13", "Form1", {472, 360, 121, 21}, "KI", true},
    {"Label17", "Form1", {432, 392, 0, 0}, "NA(10)", true},
    {"Edit14", "Form1", {472, 392, 121, 21}, "NOS", true},
    {"Label18", "Form1", {432, 424, 0, 0}, "NB(11)", true},
    {"Edit15", "Form1", {472, 424, 121, 21}, "CVOSM", true},
    {"Label19", "Form1", {432, 456, 0, 0}, "NC(12)", true},
    {"Edit16", "Form1", {472, 456, 121, 21}, "1P2 - 11-13SP", true},
    {"Label20", "Form1", {432, 488, 0, 0}, "ND(13)", true},
    {"Edit17", "Form1", {472, 488, 121, 21}, "NKPM", true},
    {"Label21", "Form1", {432, 520, 0, 0}, "NE(14)", true},
    {"Edit18", "Form1", {472, 520, 121, 21}, "2P2", true},
    {"Label22", "Form1", {432, 552, 0, 0}, "NF(15)", true},
    {"Edit19", "Form1", {472, 552, 121, 21}, "OK", true},
    {"Label23", "Form1", {432, 584, 0, 0}, "NG(16)", true},
    {"Edit20", "Form1", {472, 584, 121, 21}, "3P2", true},
};

QString TextOf(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
  if (auto* v = qobject_cast<LogView*>(w)) return v->PlainText();
  return {};
}

class WindowAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  TForm1 form;
};

TEST_F(WindowAtStart, EveryControlHasItsGeometryTextAndVisibility) {
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->objectName().toStdString(), c.parent);
    EXPECT_EQ(w->pos(), c.geometry.topLeft());
    if (!c.geometry.size().isEmpty()) {
      EXPECT_EQ(w->size(), c.geometry.size());
    }
    if (c.text) {
      EXPECT_EQ(TextOf(w).toStdString(), c.text);
    }
    EXPECT_EQ(w->isVisible(), c.visible);
    EXPECT_TRUE(w->isEnabled());
  }
}

TEST_F(WindowAtStart, WindowStateAndComponents) {
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.pos(), QPoint(43, 80));
  EXPECT_EQ(form.size(), QSize(801, 655));
  // The prompt at start ends in one blank, unlike every later prompt.
  EXPECT_TRUE(form.Label1->text().endsWith(QStringLiteral(". ")));
  EXPECT_TRUE(form.RadioButton1->isChecked());
  EXPECT_FALSE(form.RadioButton2->isChecked());
  EXPECT_FALSE(form.RadioButton3->isChecked());
  EXPECT_EQ(form.Language(), i18n::lgLatvian);
  EXPECT_TRUE(form.CheckBox1->isChecked());
  EXPECT_FALSE(form.Station().AutoSaveTimer()->isActive());
  EXPECT_EQ(form.Station().AutoSaveTimer()->interval(), 10000);
  EXPECT_EQ(form.Button4Tag(), 0);
  EXPECT_EQ(form.Memo1->LineCount(), 0);
  EXPECT_EQ(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.Memo2->PlainText(), QStringLiteral("TEST"));
  EXPECT_EQ(form.Memo2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_FALSE(form.HasUnsavedLines());
}

// The window's icon is the package's drawing at every size, built in: its
// middle is the lit lamp, and the timeline window shows the same icon.
TEST_F(WindowAtStart, TheWindowHasTheProgramsIcon) {
  const QIcon icon = form.windowIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 48, 256}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    ASSERT_EQ(image.size(), QSize(size, size));
    const QColor middle = image.pixelColor(size / 2, size / 2);
    EXPECT_EQ(middle.alpha(), 255) << size;
    EXPECT_NE(middle, image.pixelColor(size / 2, size - 1)) << size;
  }
  form.States()->Button()->click();
  auto* timeline = form.findChild<QWidget*>(QStringLiteral("TimelineWindow"));
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(timeline->windowIcon().cacheKey(), icon.cacheKey());
}

TEST_F(WindowAtStart, TabVisitsTheControlsInTheirOrder) {
  const char* order[] = {
      "Button1", "Memo1",        "Edit1",  "Edit2",     "Edit3",     "Edit4",
      "Edit5",   "Edit6",        "Edit7",  "Edit8",     "Button3",   "Edit9",
      "Edit10",  "Edit11",       "Edit12", "CheckBox1", "CheckBox2", "Edit13",
      "Edit14",  "Edit15",       "Edit16", "Edit17",    "Edit18",    "Edit19",
      "Edit20",  "RadioButton1", "Button4"};
  // Button2 and Memo2 are hidden, so Tab passes over them.
  form.activateWindow();
  form.Button1->setFocus();
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget* before = QApplication::focusWidget();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), order[i])
        << "after " << before->objectName().toStdString();
  }
}

// Right after start, with the trace view shown: Tab and Shift+Tab leave the
// trace view, and only the selected language button is a Tab stop.
struct TabStep {
  const char* from;
  Qt::KeyboardModifiers modifiers;
  const char* to;
};
void PrintTo(const TabStep& s, std::ostream* os) {
  *os << s.from << (s.modifiers ? " Shift+Tab" : " Tab");
}

struct TabCase {
  const char* name;
  int language;  // 0..2: RadioButton1..3 selected first (by the keys)
  bool traceShown;
  std::vector<TabStep> steps;
};
void PrintTo(const TabCase& c, std::ostream* os) { *os << c.name; }

class TabKeys : public WindowAtStart,
                public ::testing::WithParamInterface<TabCase> {};

TEST_P(TabKeys, MoveAsExpected) {
  const TabCase& c = GetParam();
  if (c.traceShown) form.Button4Click();
  form.activateWindow();
  if (c.language != 0) {
    // The operator moves to the language buttons and picks one by the keys.
    form.RadioButton1->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < c.language; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    }
    ASSERT_TRUE(
        (c.language == 1 ? form.RadioButton2 : form.RadioButton3)->isChecked());
  }
  for (const TabStep& step : c.steps) {
    SCOPED_TRACE(::testing::PrintToString(step));
    auto* from = form.findChild<QWidget*>(QString::fromLatin1(step.from));
    ASSERT_NE(from, nullptr);
    from->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(from, Qt::Key_Tab, step.modifiers);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), step.to);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtStart, TabKeys,
    ::testing::Values(TabCase{"TraceShown",
                              0,
                              true,
                              {{"Memo2", Qt::NoModifier, "Button4"},
                               {"Memo2", Qt::ShiftModifier, "RadioButton1"},
                               {"Button4", Qt::ShiftModifier, "Memo2"},
                               {"RadioButton1", Qt::NoModifier, "Memo2"},
                               {"Edit20", Qt::NoModifier, "RadioButton1"}}},
                      TabCase{"TraceHidden",
                              0,
                              false,
                              {{"Button4", Qt::ShiftModifier, "RadioButton1"},
                               {"RadioButton1", Qt::NoModifier, "Button4"},
                               {"RadioButton1", Qt::ShiftModifier, "Edit20"}}},
                      TabCase{"EnglishSelected",
                              2,
                              true,
                              {{"Memo2", Qt::ShiftModifier, "RadioButton3"},
                               {"Edit20", Qt::NoModifier, "RadioButton3"},
                               {"RadioButton3", Qt::NoModifier, "Memo2"}}},
                      TabCase{"RussianSelectedTraceHidden",
                              1,
                              false,
                              {{"Button4", Qt::ShiftModifier, "RadioButton2"},
                               {"Edit20", Qt::NoModifier, "RadioButton2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowAtStart, ExactlyOneLanguageButtonIsCheckedAfterAnyClick) {
  QRadioButton* buttons[] = {form.RadioButton1, form.RadioButton2,
                             form.RadioButton3};
  const i18n::Language expected[] = {i18n::lgLatvian, i18n::lgRussian,
                                     i18n::lgEnglish};
  for (int click : {2, 1, 1, 0, 2, 2, 0}) {
    QTest::mouseClick(buttons[click], Qt::LeftButton);
    int checked = 0;
    for (auto* b : buttons) checked += b->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(buttons[click]->isChecked());
    EXPECT_EQ(form.Language(), expected[click]);
  }
}

TEST_F(WindowAtStart, ResizingMovesNoControl) {
  const QRect memo = form.Memo1->geometry();
  const QRect box = form.GroupBox1->geometry();
  const QRect button = form.Button4->geometry();
  form.resize(1200, 900);
  QApplication::processEvents();
  form.resize(400, 300);
  QApplication::processEvents();
  EXPECT_EQ(form.Memo1->geometry(), memo);
  EXPECT_EQ(form.GroupBox1->geometry(), box);
  EXPECT_EQ(form.Button4->geometry(), button);
}

TEST_F(WindowAtStart, FieldsTakeTextOfAnyLength) {
  const QString name(40000, QLatin1Char('N'));
  form.RelayEdits[0]->setText(name);
  form.Edit9->setText(name);
  EXPECT_EQ(form.Station().RelayName(1), name.toStdString());
  EXPECT_EQ(form.Edit9->text(), name);
}

TEST_F(WindowAtStart, PastedLineBreaksInANameDoNotSplitLogLines) {
  form.RelayEdits[0]->setText(QStringLiteral("A\nB\r\nC"));
  EXPECT_EQ(form.Station().RelayName(1), "A B  C");
  form.RelayEdits[1]->setText(QStringLiteral(" spaced  name "));
  EXPECT_EQ(form.Station().RelayName(2),
            " spaced  name ");  // otherwise as typed
}

TEST_F(WindowAtStart, PortOptionPresetsOnlyThePortField) {
  WindowOptions options;
  options.portPreset = QStringLiteral("/dev/pts/7");
  TForm1 other(options);
  EXPECT_EQ(other.Edit9->text(), QStringLiteral("/dev/pts/7"));
  EXPECT_EQ(other.Edit10->text(), QStringLiteral("9600"));
}

}  // namespace
