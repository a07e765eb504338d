/*
 * Parses the arguments once, in the CommandLine constructor, into one action and the option values
 * the getters read back. Output makes the text for that action, and Print writes it and returns
 * the exit status; for --help-all a second parser prints and ends the program instead.
 * MayHoldQtOptions stands apart: it scans the raw arguments by name, without parsing them.
 */
#include "app/command_line.h"

#include <QCoreApplication>

// The macro must be a string literal, since QStringLiteral converts it at compile time.
QString ProgramVersion() { return QStringLiteral(RELAY_MONITOR_VERSION); }

bool MayHoldQtOptions(const QStringList& arguments) {
  // Every name Qt's GUI and widget application objects read on any
  // platform, generously: a name too many only means that a wrong command
  // line waits for the display before it is called wrong.
  static const QStringList kQtOptions =
      QStringLiteral(
          "cmap darkmode dialogs display dograb dpiawareness fontengine "
          "geometry im inputstyle name ncols nograb platform "
          "platformpluginpath platformtheme plugin qmljsdebugger "
          "qwindowgeometry qwindowicon qwindowtitle reverse session style "
          "stylesheet sync testability title visual widgetcount")
          .split(u' ');
  // Starts at 1 to pass over the program's name.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QStringView name(arguments[i]);
    if (!name.startsWith(u'-')) continue;
    while (name.startsWith(u'-')) name = name.mid(1);
    // The name is cut to what stands between the dashes and the first equals sign: --style=fusion
    // gives style and matches, --port=3 gives port and does not. A lone dash gives an empty name,
    // which is not in the list.
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0) name = name.first(equals);
    if (kQtOptions.contains(name)) return true;
  }
  return false;
}

namespace {

const QString kDescription = QStringLiteral(
    "Shows the reports of a relay control device on a serial line as dated "
    "log lines.");

}  // namespace

CommandLine::CommandLine(const QStringList& arguments)
    : helpAll_(QStringLiteral("help-all"),
               QStringLiteral("Displays help including Qt specific options.")),
      port_(QStringLiteral("port"),
            QStringLiteral(
                "Presets the port field (e.g. 3, ttyUSB0 or /dev/pts/4)."),
            QStringLiteral("TEXT")),
      start_(QStringLiteral("start"),
             QStringLiteral("Presses Start COM once the window is shown; with "
                            "reconnect ticked, a port that is not there yet "
                            "is waited for.")),
      defaults_(QStringLiteral("defaults"),
                QStringLiteral("Starts with the designer's settings instead "
                               "of the remembered ones.")),
      plant_(QStringLiteral("plant"),
             QStringLiteral("Opens the plant view instead: every station "
                            "that publishes to the broker of the [mqtt] "
                            "settings, read only.")),
      arguments_(arguments),
      line_(kDescription, &helpAll_) {
  // helpAll_ is absent here because line_ was given it in the initialiser list.
  for (const QCommandLineOption* option :
       {&port_, &start_, &defaults_, &plant_}) {
    line_.AddOption(*option);
  }
  line_.Parse(arguments);
  switch (line_.answer()) {
    case ProgramCommandLine::Answer::kRun:
      // action_ is already Run from its initialiser, so a plain run sets nothing.
      if (line_.AfterHelpAsked()) action_ = Action::PrintHelpAll;
      break;
    case ProgramCommandLine::Answer::kPrintHelp:
      action_ = Action::PrintHelp;
      break;
    case ProgramCommandLine::Answer::kPrintVersion:
      action_ = Action::PrintVersion;
      break;
    case ProgramCommandLine::Answer::kUsageError:
      action_ = Action::UsageError;
      break;
  }
}

QString CommandLine::port() const { return line_.parser().value(port_); }
bool CommandLine::start() const { return line_.parser().isSet(start_); }
bool CommandLine::defaults() const { return line_.parser().isSet(defaults_); }
bool CommandLine::plant() const { return line_.parser().isSet(plant_); }

QString CommandLine::Output() const {
  if (action_ == Action::PrintHelpAll) return line_.parser().helpText();
  return line_.Output(ProgramVersion());
}

int CommandLine::Print() const {
  if (action_ == Action::PrintHelpAll) {
    // Qt lists its own options only from process(), which prints and exits.
    QCommandLineParser all;
    // This parser starts empty, so the program's options are added again to be listed beside Qt's.
    // addHelpOption also defines --help-all, and process exits once it finds it, so Print does not
    // return in this case.
    all.setApplicationDescription(kDescription);
    all.addHelpOption();
    all.addVersionOption();
    for (const QCommandLineOption* option :
         {&port_, &start_, &defaults_, &plant_}) {
      all.addOption(*option);
    }
    all.process(arguments_);
  }
  return line_.Print(Output());
}
