#include "app/unattended_close.h"

#include <QApplication>
#include <QSessionManager>

#include "app/Unit1.h"
#include "station/closing_signals.h"

CloseQuestion UnattendedClose::Question() {
  return [this](const QString& question, i18n::Language language) {
    if (!closing_) return asked_(question, language);
    saved_ = false;
    return true;  // close without saving
  };
}

bool UnattendedClose::Close(TForm1& form) {
  if (!form.isVisible()) return true;  // closed already
  saved_ = true;
  closing_ = true;
  form.close();
  closing_ = false;
  return saved_;
}

void CloseOnSignalsAndSessionEnd(TForm1& form, UnattendedClose& unattended,
                                 ClosingSignals& closing) {
  QObject::connect(&closing, &ClosingSignals::Received, &form,
                   [&form, &unattended](int number) {
                     // The exit status is ours, not the last window's.
                     QApplication::setQuitOnLastWindowClosed(false);
                     const bool saved = unattended.Close(form);
                     QApplication::exit(saved ? 128 + number : 1);
                   });
  // Where the session manager asks the program to keep its data, and where
  // the application is told to quit with the window still open.
  QObject::connect(
      qApp, &QGuiApplication::commitDataRequest, &form,
      [&form, &unattended](QSessionManager&) { unattended.Close(form); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form,
                   [&form, &unattended] { unattended.Close(form); });
}
