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
  parser.process(app);

  WindowOptions options;
  options.portPreset = parser.value(port);
  TForm1 form(options);
  form.show();
  return QApplication::exec();
}
