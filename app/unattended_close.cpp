#include "app/unattended_close.h"

#include <QApplication>
#include <QSessionManager>

#include "app/Unit1.h"
#include "app/close_question.h"
#include "app/closing_signals.h"

bool CloseUnattended(TForm1& form) {
  if (!form.isVisible()) return true;  // closed already
  bool saved = true;
  CloseQuestion asked = SetCloseQuestion([&saved](const QString&) {
    saved = false;
    return true;  // close without saving
  });
  form.close();
  SetCloseQuestion(std::move(asked));
  return saved;
}

void CloseOnSignalsAndSessionEnd(TForm1& form, ClosingSignals& closing) {
  QObject::connect(&closing, &ClosingSignals::Received, &form,
                   [&form](int number) {
                     // The exit status is ours, not the last window's.
                     QApplication::setQuitOnLastWindowClosed(false);
                     const bool saved = CloseUnattended(form);
                     QApplication::exit(saved ? 128 + number : 1);
                   });
  // Where the session manager asks the program to keep its data, and where
  // the application is told to quit with the window still open.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form,
                   [&form](QSessionManager&) { CloseUnattended(form); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form,
                   [&form] { CloseUnattended(form); });
}
