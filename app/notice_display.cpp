#include "app/notice_display.h"

#include <QApplication>
#include <QMessageBox>

#include "app/error_display.h"

void ShowInformationBox(const QString& message) {
  QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                  message, QMessageBox::Ok, QApplication::activeWindow());
  // A notice names files and folders, which may hold any characters.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowNotice(const NoticeDisplay& display, const std::string& message) {
  display(QString::fromStdString(WithFullStop(message)));
}
