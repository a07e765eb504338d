// The message the error display shows: a full stop is added when the last
// character sorts after ".".
#include "app/error_display.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/Unit1.h"
#include "app/close_question.h"
#include "app/notice_display.h"
#include "comm32/tcomm32.h"

namespace {

struct StopCase {
  const char* name;
  const char* message;
  const char* shown;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class FullStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FullStop, IsAddedOnlyAfterACharacterSortingAfterTheStop) {
  EXPECT_EQ(WithFullStop(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStop,
    ::testing::Values(
        StopCase{"Letter", "'x' is not a valid integer value",
                 "'x' is not a valid integer value."},
        StopCase{"CyrillicLetter", "Ошибка открытия порта",
                 "Ошибка открытия порта."},
        StopCase{"LatvianLetter", "Kļūda ierīcē", "Kļūda ierīcē."},
        StopCase{"Digit", "Error 5", "Error 5."},
        StopCase{"Slash", "C:/kelmira/", "C:/kelmira/."},
        StopCase{"Colon", "Reason:", "Reason:."},
        StopCase{"FullStop", "Port closed.", "Port closed."},
        StopCase{"Blank", "Port closed ", "Port closed "},
        StopCase{"Exclamation", "Port closed!", "Port closed!"},
        StopCase{"Parenthesis", "Port closed (COM1)", "Port closed (COM1)"},
        StopCase{"Hyphen", "Port -", "Port -"},
        StopCase{"StopAndBlank", "Неверный указатель. ",
                 "Неверный указатель. "},
        StopCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A handler's exception reaches the display with its full stop, and the
// handler's steps before it keep their effect.
TEST(RunGuarded, ShowsTheMessageWithItsFullStop) {
  QString shown;
  const ErrorDisplay display = [&](const QString& message) { shown = message; };
  int steps = 0;
  RunGuarded(display, [&] {
    ++steps;
    throw std::runtime_error("Ошибка открытия порта");
  });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(shown, QString::fromUtf8("Ошибка открытия порта."));
}

// Runs `look` on the first message box that opens while `show` runs, then
// presses `answer` on it. Fails the test if no box opens.
void WithTheBox(const std::function<void()>& show,
                const std::function<void(QMessageBox&)>& look,
                QMessageBox::StandardButton answer) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen) return;
    seen = true;
    look(*box);
    box->button(answer)->click();
  });
  poll.start();
  QTimer::singleShot(10000, [&] {  // never hang the run on a missing box
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  show();
  EXPECT_TRUE(seen);
}

// A message quoting what the operator typed shows that text as typed: the
// error box never takes it for markup.
TEST(ErrorBox, ShowsMarkupLiterally) {
  for (const char* typed : {"96<br>00", "<b>x</b>", "&lt;5&gt; &amp;"}) {
    const std::string message =
        std::string("'") + typed + "' is not a valid integer value";
    WithTheBox([&] { ShowError(ShowCriticalBox, message); },
               [&](QMessageBox& box) {
                 EXPECT_EQ(box.textFormat(), Qt::PlainText);
                 auto* label = box.findChild<QLabel*>("qt_msgbox_label");
                 ASSERT_NE(label, nullptr);
                 EXPECT_EQ(label->textFormat(), Qt::PlainText);
                 EXPECT_EQ(label->text().toStdString(), message + ".");
                 EXPECT_EQ(box.icon(), QMessageBox::Critical);
               },
               QMessageBox::Ok);
  }
}

// A notice (a recovered journal names its file) is plain text too.
TEST(NoticeBox, ShowsMarkupLiterally) {
  WithTheBox(
      [] {
        ShowNotice(ShowInformationBox,
                   "Recovered into /logs/<i>a</i>&amp;.txt");
      },
      [](QMessageBox& box) {
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.text().toStdString(),
                  "Recovered into /logs/<i>a</i>&amp;.txt.");
        EXPECT_EQ(box.icon(), QMessageBox::Information);
      },
      QMessageBox::Ok);
}

// A port that does not open: the program's own message, our line under it.
TEST(ErrorBox, APortOpenBoxHasTheDetailAsItsSecondLine) {
  WithTheBox(
      [] {
        ShowCriticalBoxWithDetail(
            QString::fromUtf8("Ошибка открытия порта."),
            QStringLiteral("Port /dev/ttyUSB0: there is no such port"));
      },
      [](QMessageBox& box) {
        EXPECT_EQ(box.text(),
                  QString::fromUtf8("Ошибка открытия порта.\nPort "
                                    "/dev/ttyUSB0: there is no such port"));
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
      },
      QMessageBox::Ok);
}

// The operator's own field text, as Start COM quotes it, shows as typed.
TEST(ErrorBox, AFieldTextWithMarkupShowsAsTyped) {
  TForm1 form;
  form.show();
  form.Edit10->setText(QStringLiteral("96<br>00"));
  WithTheBox([&] { form.Button1->click(); },
             [&](QMessageBox& box) {
               auto* label = box.findChild<QLabel*>("qt_msgbox_label");
               ASSERT_NE(label, nullptr);
               EXPECT_EQ(label->textFormat(), Qt::PlainText);
               EXPECT_EQ(label->text().toStdString(),
                         "'96<br>00' is not a valid integer value.");
             },
             QMessageBox::Ok);
  EXPECT_FALSE(form.Station().Comm()->IsOpen());
}

// The close question: its text as plain text, its buttons in the language
// given, No the default.
struct AnswerCase {
  const char* name;
  i18n::Language language;
  const char* yes;
  const char* no;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class CloseQuestionBox : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(CloseQuestionBox, HasButtonsInTheLanguageAndPlainText) {
  const AnswerCase& c = GetParam();
  const QString question = QStringLiteral("<i>C:/logs</i>\nClose?");
  for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    bool closes = !(answer == QMessageBox::Yes);
    WithTheBox(
        [&] { closes = AskCloseWithoutSaving(question, c.language); },
        [&](QMessageBox& box) {
          EXPECT_EQ(box.textFormat(), Qt::PlainText);
          EXPECT_EQ(box.text(), question);
          EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), c.yes);
          EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), c.no);
          EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()),
                    box.button(QMessageBox::No));
        },
        answer);
    EXPECT_EQ(closes, answer == QMessageBox::Yes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CloseQuestionBox,
    ::testing::Values(AnswerCase{"Latvian", i18n::lgLatvian, "Jā", "Nē"},
                      AnswerCase{"Russian", i18n::lgRussian, "Да", "Нет"},
                      AnswerCase{"English", i18n::lgEnglish, "Yes", "No"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
