#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include "app/Unit1.h"
#include "app/command_line.h"
#include "app/error_display.h"
#include "app/journal_folder.h"
#include "app/program_icon.h"
#include "app/unattended_close.h"
#include "plantview/plant_launch.h"
#include "station/closing_signals.h"
#include "widgets/screen_fit.h"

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
  // --version, --help and a wrong command line need no display: answered
  // before the GUI starts. Anything else, and a command line that may hold
  // Qt's own options (-platform, -style...), waits for QApplication, which
  // takes those out of the arguments first.
  {
    const QStringList raw = RawArguments(argc, argv);
    const CommandLine early(raw);
    if (early.action() == CommandLine::Action::PrintVersion ||
        early.action() == CommandLine::Action::PrintHelp ||
        (early.action() == CommandLine::Action::UsageError &&
         !MayHoldQtOptions(raw))) {
      QCoreApplication core(argc, argv);
      NameTheProgram();
      return early.Print();
    }
  }

  QApplication app(argc, argv);
  NameTheProgram();
  // No window opens larger than its screen, nor off it.
  const ScreenFit screenFit;
  // Every window's and the tray's, where a window sets none of its own.
  QApplication::setWindowIcon(ProgramIcon());
  // The desktop finds the window's icon through the desktop entry's name.
  QGuiApplication::setDesktopFileName(QStringLiteral("relay-monitor"));

  const CommandLine line(QCoreApplication::arguments());
  if (line.action() != CommandLine::Action::Run) return line.Print();
  if (line.plant()) {
    // Its own window and desktop entry: it reads the broker, no port.
    QGuiApplication::setDesktopFileName(QStringLiteral("relay-monitor-plant"));
    return RunPlantView(UserSettingsFile());
  }

  // From here on SIGTERM, SIGHUP and SIGINT wait for the event loop.
  ClosingSignals closing;

  UnattendedClose unattended;
  WindowOptions options;
  options.askToClose = unattended.Question();
  options.showErrorWithDetail = ShowCriticalBoxWithDetail;
  options.portPreset = line.port();
  options.journalFolder = JournalFolder();
  options.startAtLaunch = line.start();
  options.settingsFile = UserSettingsFile();
  options.useDefaults = line.defaults();
  TForm1 form(options);
  CloseOnSignalsAndSessionEnd(form, unattended, closing);
  form.show();
  // Once the window is there: the lines of earlier runs that ended without
  // saving.
  QTimer::singleShot(0, &form, [&form] { form.RecoverEarlierRuns(); });
  return QApplication::exec();
}
