#include "app/error_display.h"

#include <QApplication>
#include <QMessageBox>

void ShowCriticalBox(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                  message, QMessageBox::Ok, QApplication::activeWindow());
  // Messages quote what the operator typed: markup in a field shows as typed.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowCriticalBoxWithDetail(const QString& message, const QString& detail) {
  ShowCriticalBox(message + u'\n' + detail);
}

std::string WithFullStop(std::string message) {
  // Compared as unsigned bytes: every byte of a non-ASCII UTF-8 character is
  // above ".", as every letter of the 8-bit code pages was.
  if (!message.empty() && static_cast<unsigned char>(message.back()) >
                              static_cast<unsigned char>('.')) {
    message += '.';
  }
  return message;
}

void ShowError(const ErrorDisplay& display, const std::string& message) {
  display(QString::fromStdString(WithFullStop(message)));
}
