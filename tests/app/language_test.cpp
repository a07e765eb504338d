/*
 * Clicks the window's language buttons and compares the captions, prompts, tooltips and log lines
 * that follow with expected texts. The enum value of a language is the index into the caption
 * rows, the word lists and the buttons, so all of them keep the order Latvian, Russian, English.
 * Each test gets its own window, on a fixed clock and with Latvian selected. A click on the button
 * already selected runs no handler, so a test that expects new captions has to move to another
 * language first.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/Unit1.h"
#include "logview/log_view.h"
#include "tests/support/fixed_clock.h"

namespace {

// The captions a language switch writes, as the operator reads them.
struct CaptionRow {
  // The rows below fill these by position, and as all have the same type, two swapped texts would
  // still compile.
  const char* label2;
  const char* button1;
  const char* button2;
  const char* button3;
  const char* groupBox1;
  const char* label11;
  const char* label12;
  const char* label13;
  const char* label14;
  const char* checkBox1;
  // Shown in Label1 while no run is on; stopPrompt takes its place during a run.
  const char* startPrompt;
  const char* stopPrompt;
};
// Compared byte for byte, spelling included, so a changed caption in the window needs the same
// change here.
const CaptionRow kCaptions[] = {
    {"Releju nosaukums", "Start COM", "Stop COM", "Saglabāt uz ~/kelmira",
     "Uzstadišanas", "№COM port", "atrums", "Daudzums. Bit.",
     "Autom saglab laiks sek.", "Auto saglabašana",
     "Uzspiediet Start COM un palaidīsiet kontroles ierīci.",
     "Uzspiediet Stop COM lai apturet cikl."},
    {"Названия реле", "Старт СОМ", "Стоп СОМ", "Сохранить в ~/kelmira",
     "Установки", "№СОМ порта", "скорость", "Кол. бит", "Время авто. сохр.",
     "Авто сохранение", "Нажмите Старт СОМ и запустите контрольное устройство",
     "Нажмите Стоп СОМ для остаова контроля"},
    {"Names a relay", "Start COM", "Stop COM", "Save in ~/kelmira", "Options",
     "#COM port", "Speed", "bit num.", "Auto save tim. sek.", "Auto save",
     "Press Start COM and will start the device of control.",
     "Press Stop COM for stop."},
};

class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    // A fatal failure here keeps the test body from running on a window that is not on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  QRadioButton* Button(i18n::Language l) {
    QRadioButton* b[] = {form.RadioButton1, form.RadioButton2,
                         form.RadioButton3};
    return b[l];
  }
  void Select(i18n::Language l) {
    // A real click, so the selection goes through the button's own signal as it does for an
    // operator.
    QTest::mouseClick(Button(l), Qt::LeftButton);
  }
  void ExpectCaptions(i18n::Language l, bool running) {
    const CaptionRow& c = kCaptions[l];
    EXPECT_EQ(form.Label1->text().toStdString(),
              running ? c.stopPrompt : c.startPrompt);
    EXPECT_EQ(form.Label2->text().toStdString(), c.label2);
    EXPECT_EQ(form.Button1->text().toStdString(), c.button1);
    EXPECT_EQ(form.Button2->text().toStdString(), c.button2);
    EXPECT_EQ(form.Button3->text().toStdString(), c.button3);
    EXPECT_EQ(form.GroupBox1->title().toStdString(), c.groupBox1);
    EXPECT_EQ(form.Label11->text().toStdString(), c.label11);
    EXPECT_EQ(form.Label12->text().toStdString(), c.label12);
    EXPECT_EQ(form.Label13->text().toStdString(), c.label13);
    EXPECT_EQ(form.Label14->text().toStdString(), c.label14);
    EXPECT_EQ(form.CheckBox1->text().toStdString(), c.checkBox1);
    // Never changed by a language.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relay Monitor"));
    EXPECT_EQ(form.RadioGroup1->title().toStdString(),
              "Valoda         Язык             Language");
    EXPECT_EQ(form.RadioButton1->text().toStdString(), "Latviešu");
    EXPECT_EQ(form.RadioButton2->text().toStdString(), "Русский");
    EXPECT_EQ(form.RadioButton3->text().toStdString(), "English");
    // The index counts from 0, so element 9 carries the number 10.
    EXPECT_EQ(form.RelayLabels[9]->text().toStdString(), "NA(10)");
    EXPECT_EQ(form.Button4->text().toStdString(), "TEST LOG");
  }
  TForm1 form{FixedClockWindow()};
};

TEST_F(Language, EachButtonWritesItsCaptions) {
  // Russian comes first and Latvian last, because the window starts in Latvian and a first click
  // on it would change nothing.
  for (i18n::Language l : {i18n::lgRussian, i18n::lgEnglish, i18n::lgLatvian}) {
    SCOPED_TRACE(l);
    Select(l);
    ExpectCaptions(l, false);
  }
}

// What a save does, on the Save button and on the check box that decides the
// emptying: the folder, the new dated file, that the views are emptied only
// with the box ticked, and never by Stop COM.
TEST_F(Language, TheSaveTooltipsSayWhatASaveDoesInEachLanguage) {
  // Indexed by language, like kCaptions: a word for emptying here and one for the date below,
  // looked for inside longer sentences.
  const char* const emptied[] = {"notīra", "очищает", "empties"};
  const char* const dated[] = {"datumu", "датой", "date"};
  QStringList seen;
  for (i18n::Language l : {i18n::lgRussian, i18n::lgEnglish, i18n::lgLatvian}) {
    SCOPED_TRACE(l);
    Select(l);
    const QString save = form.Button3->toolTip();
    const QString box = form.CheckBox1->toolTip();
    EXPECT_TRUE(save.contains(u"~/kelmira")) << save.toStdString();
    // The tooltip names the check box by its caption in the same language.
    EXPECT_TRUE(save.contains(QString::fromUtf8(kCaptions[l].checkBox1)))
        << save.toStdString();
    for (const QString& tip : {save, box}) {
      EXPECT_TRUE(tip.contains(QString::fromUtf8(emptied[l])))
          << tip.toStdString();
      EXPECT_TRUE(tip.contains(QString::fromUtf8(dated[l])))
          << tip.toStdString();
    }
    EXPECT_TRUE(box.contains(u"Stop COM")) << box.toStdString();
    seen << save << box;
  }
  seen.removeDuplicates();
  // Three languages with two tooltips each: a text used twice would leave fewer than 6.
  EXPECT_EQ(seen.size(), 6);  // each language its own
}

// In a grab of the window, the two pixel columns before each language
// button's circle hold nothing but the window's background: the caption to
// their left ends before them. So in every language and with a larger font.
TEST_F(Language, EachLanguageCaptionEndsBeforeTheNextButton) {
  // A failed ASSERT leaves just this lambda, so the other languages and the larger font are still
  // checked.
  auto expectClear = [&] {
    const QImage grab = form.grab().toImage();
    const QColor background = form.palette().color(QPalette::Button);
    for (QRadioButton* next : {form.RadioButton2, form.RadioButton3}) {
      // Relative to the button's parent but used as a position in the grab, so the buttons must
      // sit directly on the form and the grab must have one pixel per unit.
      const QRect g = next->geometry();
      // With the button's left edge at 100, the columns looked at are 98 and 99.
      for (int x = g.left() - 2; x < g.left(); ++x) {
        for (int y = g.top(); y <= g.bottom(); ++y) {
          ASSERT_EQ(grab.pixelColor(x, y), background)
              << "at " << x << "," << y << " before "
              << next->objectName().toStdString();
        }
      }
    }
    const QRect frame = form.RadioGroup1->geometry();
    const QRect last = form.RadioButton3->geometry();
    // The last button has no neighbour to its right, so the width its caption asks for is measured
    // against the frame instead.
    const int captionEnd =
        last.left() +
        form.RadioButton3->sizeHint().width();  // circle, gap and caption
    EXPECT_LE(captionEnd, frame.right()) << "past the frame";
  };
  for (i18n::Language l : {i18n::lgRussian, i18n::lgEnglish, i18n::lgLatvian}) {
    SCOPED_TRACE(l);
    Select(l);
    expectClear();
  }
  QFont larger = form.font();
  // Half as large again, so 10 points become 15. One language is enough here, as the captions of
  // the three buttons are the same in each.
  larger.setPointSizeF(larger.pointSizeF() * 1.5);
  form.setFont(larger);
  SCOPED_TRACE("larger font");
  expectClear();
}

TEST_F(Language, RoundTripGivesTheFirstCaptionsAgain) {
  Select(i18n::lgRussian);
  Select(i18n::lgEnglish);
  Select(i18n::lgLatvian);
  ExpectCaptions(i18n::lgLatvian, false);
  // Only the prompt differs from the window at start: no final blank.
  EXPECT_FALSE(form.Label1->text().endsWith(QLatin1Char(' ')));
}

TEST_F(Language, RussianDuringARunShowsTheStopPromptWithCyrillicCom) {
  // The run indicator is the visibility of the two buttons.
  form.Button1->hide();
  form.Button2->show();
  Select(i18n::lgRussian);
  ExpectCaptions(i18n::lgRussian, true);
  EXPECT_EQ(form.Label1->text().toStdString(),
            "Нажмите Стоп СОМ для остаова контроля");
  // Written as escapes because these Cyrillic letters look the same as the Latin C, O and M.
  EXPECT_TRUE(
      form.Label1->text().contains(QString::fromUtf8("\u0421\u041e\u041c")));
  // The hidden Start COM button takes its Russian caption too.
  EXPECT_EQ(form.Button1->text().toStdString(), "Старт СОМ");
}

TEST_F(Language, ClickingTheSelectedButtonRunsNothing) {
  // Any run of the handler would write a prompt over this text.
  form.Label1->setText(QStringLiteral("marker"));
  Select(i18n::lgLatvian);
  EXPECT_EQ(form.Label1->text(), QStringLiteral("marker"));
}

TEST_F(Language, NextLogLineUsesTheNewLanguageOldLinesStay) {
  const std::uint8_t start[] = {'0', 0, 0};
  form.Comm321ReceiveData(start, 3);
  Select(i18n::lgEnglish);
  const std::uint8_t stop[] = {'2', 255, 255};
  form.Comm321ReceiveData(stop, 3);
  // Each of the two reports adds 19 lines: the first fills 0 to 18, the second 19 to 37. The dated
  // line is the second of each, at 1 and 20, and the first input follows at 2 and 21.
  ASSERT_EQ(form.Memo1->LineCount(), 38);
  EXPECT_EQ(form.Memo1->LineText(1).toStdString(),
            "21.01.2010 14:05:09 STARTS kontroles");
  // Read after the switch to English, and still in Latvian: a line keeps the words it was written
  // with.
  EXPECT_EQ(form.Memo1->LineText(2).toStdString(), "NDP2  Ieslegts.");
  EXPECT_EQ(form.Memo1->LineText(20).toStdString(),
            "21.01.2010 14:05:09 STOP kontrol");
  EXPECT_EQ(form.Memo1->LineText(21).toStdString(), "NDP2  Disconnect.");
}

TEST_F(Language, KeyboardSelectionRunsTheHandler) {
  form.RadioButton1->setFocus();
  // An arrow key moves both focus and selection to the next button of the group, without a mouse
  // click, and the captions must follow all the same.
  QTest::keyClick(form.RadioButton1, Qt::Key_Right);
  EXPECT_TRUE(form.RadioButton2->isChecked());
  EXPECT_EQ(form.Label2->text().toStdString(), "Названия реле");
}

}  // namespace
