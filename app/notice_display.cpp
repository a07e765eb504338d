/*
 * Sends each notice through one replaceable display, shared by the whole program. Until
 * SetNoticeDisplay puts another in its place, that is a modal box.
 */
#include "app/notice_display.h"

#include <QApplication>
#include <QMessageBox>

#include "app/error_display.h"

namespace {
void ShowInformationBox(const QString& message) {
  QMessageBox box(QMessageBox::Information, QApplication::applicationName(),
                  message, QMessageBox::Ok, QApplication::activeWindow());
  // A notice names files and folders, which may hold any characters.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}
// Built at the first call, so it is ready whatever the order in which static objects are set up.
NoticeDisplay& CurrentDisplay() {
  static NoticeDisplay display = ShowInformationBox;
  return display;
}
}  // namespace

NoticeDisplay SetNoticeDisplay(NoticeDisplay display) {
  NoticeDisplay old = std::move(CurrentDisplay());
  // An empty function is never stored, since calling it would throw.
  CurrentDisplay() =
      display ? std::move(display) : NoticeDisplay(ShowInformationBox);
  return old;
}

void ShowNotice(const std::string& message) {
  CurrentDisplay()(QString::fromStdString(WithFullStop(message)));
}
