#include "app/notice_display.h"

#include <QApplication>
#include <QMessageBox>

#include "app/error_display.h"

namespace {
void ShowInformationBox(const QString& message) {
  QMessageBox::information(QApplication::activeWindow(),
                           QApplication::applicationName(), message);
}
NoticeDisplay& CurrentDisplay() {
  static NoticeDisplay display = ShowInformationBox;
  return display;
}
}  // namespace

NoticeDisplay SetNoticeDisplay(NoticeDisplay display) {
  NoticeDisplay old = std::move(CurrentDisplay());
  CurrentDisplay() =
      display ? std::move(display) : NoticeDisplay(ShowInformationBox);
  return old;
}

void ShowNotice(const std::string& message) {
  CurrentDisplay()(QString::fromStdString(WithFullStop(message)));
}
