#include <QApplication>
#include <QCommandLineParser>

#include "app/Unit1.h"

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
      QStringLiteral("Presses Start COM once the window is shown; with "
                     "reconnect ticked, a port not there yet is waited for."));
  parser.addOption(start);
  parser.process(app);

  WindowOptions options;
  options.portPreset = parser.value(port);
  options.startAtLaunch = parser.isSet(start);
  TForm1 form(options);
  form.show();
  return QApplication::exec();
}
