/*
 * Asks in a modal box whether to close without saving, and returns true for Yes alone. The caller
 * waits until the box is answered.
 */
#include "app/close_question.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "station/qt_text.h"

bool AskCloseWithoutSaving(const QString& question, i18n::Language language) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                  question, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  // A reason can hold any text (a folder name, a system message): never
  // markup.
  box.setTextFormat(Qt::PlainText);
  // Enter then means staying, and so does Escape, which Qt maps to the one button with the No
  // role.
  box.setDefaultButton(QMessageBox::No);
  const i18n::AnswerButtons& answers = i18n::CloseQuestionButtons[language];
  box.button(QMessageBox::Yes)->setText(FromUtf8(answers.yes));
  box.button(QMessageBox::No)->setText(FromUtf8(answers.no));
  return box.exec() == QMessageBox::Yes;
}
