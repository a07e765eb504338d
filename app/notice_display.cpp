#include "app/notice_display.h"

#include <QApplication>
#include <QMessageBox>

#include "app/error_display.h"

void ShowInformationBox(const QString& message) {
  QMessageBox::information(QApplication::activeWindow(),
                           QApplication::applicationName(), message);
}

void ShowNotice(const NoticeDisplay& display, const std::string& message) {
  display(QString::fromStdString(WithFullStop(message)));
}
