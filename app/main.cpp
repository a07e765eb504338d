#include <QApplication>
#include <QCoreApplication>

#include "app/Unit1.h"
#include "app/command_line.h"

namespace {

void NameTheProgram() {
  QCoreApplication::setApplicationName(QStringLiteral("Relay Monitor"));
  QCoreApplication::setApplicationVersion(ProgramVersion());
}

QStringList RawArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
  // --version and --help need no display: answered before the GUI starts.
  // Anything else waits for QApplication, which takes Qt's own options
  // (-platform, -style...) out of the arguments first.
  {
    const CommandLine early(RawArguments(argc, argv));
    if (early.action() == CommandLine::Action::PrintVersion ||
        early.action() == CommandLine::Action::PrintHelp) {
      QCoreApplication core(argc, argv);
      NameTheProgram();
      return early.Print();
    }
  }

  QApplication app(argc, argv);
  NameTheProgram();
  // The desktop finds the window's icon through the desktop entry's name.
  QGuiApplication::setDesktopFileName(QStringLiteral("relay-monitor"));

  const CommandLine line(QCoreApplication::arguments());
  if (line.action() != CommandLine::Action::Run) return line.Print();

  WindowOptions options;
  options.portPreset = line.port();
  options.startAtLaunch = line.start();
  TForm1 form(options);
  form.show();
  return QApplication::exec();
}
