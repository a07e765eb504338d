#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>

#include "app/Unit1.h"
#include "app/error_display.h"
#include "app/journal_folder.h"
#include "app/journal_start.h"
#include "app/unattended_close.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Relay Monitor"));

  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption port(
      QStringLiteral("port"),
      QStringLiteral("Presets the port field (e.g. 3, ttyUSB0 or /dev/pts/4)."),
      QStringLiteral("TEXT"));
  parser.addOption(port);
  QCommandLineOption start(
      QStringLiteral("start"),
      QStringLiteral("Presses Start COM once the window is shown."));
  parser.addOption(start);
  parser.process(app);

  WindowOptions options;
  options.portPreset = parser.value(port);
  options.journalFolder = JournalFolder();
  TForm1 form(options);
  CloseOnSignalsAndSessionEnd(form);
  form.show();
  // Once the window is there: first the lines of earlier runs that ended
  // without saving, then the run asked for.
  QTimer::singleShot(0, &form, [&form, folder = options.journalFolder] {
    RunGuarded([&] {
      RecoverEarlierRuns(folder, form.LogDirectory(), form.Language(),
                         ClockTextNow());
    });
  });
  if (parser.isSet(start)) {
    QTimer::singleShot(0, form.Button1, &QPushButton::click);
  }
  return QApplication::exec();
}
