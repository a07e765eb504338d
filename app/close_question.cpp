#include "app/close_question.h"

#include <QApplication>
#include <QMessageBox>

namespace {
bool AskWithBox(const QString& question) {
  return QMessageBox::question(QApplication::activeWindow(),
                               QApplication::applicationName(), question,
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}
CloseQuestion& Current() {
  static CloseQuestion question = AskWithBox;
  return question;
}
}  // namespace

CloseQuestion SetCloseQuestion(CloseQuestion question) {
  CloseQuestion old = std::move(Current());
  Current() = question ? std::move(question) : CloseQuestion(AskWithBox);
  return old;
}

bool AskCloseWithoutSaving(const QString& question) {
  return Current()(question);
}
