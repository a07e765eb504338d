#include "app/error_display.h"

#include <QApplication>
#include <QMessageBox>

namespace {
void ShowCriticalBox(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                  message, QMessageBox::Ok, QApplication::activeWindow());
  // Messages quote what the operator typed: markup in a field shows as typed.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
ErrorDisplay& CurrentDisplay() {
  static ErrorDisplay display = ShowCriticalBox;
  return display;
}
}  // namespace

std::string WithFullStop(std::string message) {
  // Compared as unsigned bytes: every byte of a non-ASCII UTF-8 character is
  // above ".", as every letter of the 8-bit code pages was.
  if (!message.empty() && static_cast<unsigned char>(message.back()) >
                              static_cast<unsigned char>('.')) {
    message += '.';
  }
  return message;
}

ErrorDisplay SetErrorDisplay(ErrorDisplay display) {
  ErrorDisplay old = std::move(CurrentDisplay());
  CurrentDisplay() =
      display ? std::move(display) : ErrorDisplay(ShowCriticalBox);
  return old;
}

void ShowError(const std::string& message) {
  CurrentDisplay()(QString::fromStdString(WithFullStop(message)));
}
