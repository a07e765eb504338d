#include "app/command_line.h"

#include <QCoreApplication>
#include <cstdio>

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
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QStringView name(arguments[i]);
    if (!name.startsWith(u'-')) continue;
    while (name.startsWith(u'-')) name = name.mid(1);
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0) name = name.first(equals);
    if (kQtOptions.contains(name)) return true;
  }
  return false;
}

// Help and version are our own options, not addHelpOption() and
// addVersionOption(): those are answered only by process(), which exits
// with status 1 on an error and prints no usage.
CommandLine::CommandLine(const QStringList& arguments)
    : help_({QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Displays help on commandline options.")),
      helpAll_(QStringLiteral("help-all"),
               QStringLiteral("Displays help including Qt specific options.")),
      version_({QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("Displays version information.")),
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
      arguments_(arguments) {
  parser_.addOption(help_);
  parser_.addOption(helpAll_);
  parser_.addOption(version_);
  AddProgramOptions(parser_);

  if (!parser_.parse(arguments)) {
    action_ = Action::UsageError;
    error_ = parser_.errorText();
  } else if (parser_.isSet(help_)) {
    action_ = Action::PrintHelp;
  } else if (parser_.isSet(helpAll_)) {
    action_ = Action::PrintHelpAll;
  } else if (parser_.isSet(version_)) {
    action_ = Action::PrintVersion;
  } else if (!parser_.positionalArguments().isEmpty()) {
    action_ = Action::UsageError;
    error_ = QStringLiteral("Unexpected argument '%1'.")
                 .arg(parser_.positionalArguments().constFirst());
  }
}

void CommandLine::AddProgramOptions(QCommandLineParser& parser) const {
  parser.setApplicationDescription(
      QStringLiteral("Shows the reports of a relay control device on a "
                     "serial line as dated log lines."));
  parser.addOption(port_);
  parser.addOption(start_);
  parser.addOption(defaults_);
  parser.addOption(plant_);
}

QString CommandLine::port() const { return parser_.value(port_); }
bool CommandLine::start() const { return parser_.isSet(start_); }
bool CommandLine::defaults() const { return parser_.isSet(defaults_); }
bool CommandLine::plant() const { return parser_.isSet(plant_); }

QString CommandLine::Output() const {
  switch (action_) {
    case Action::PrintVersion:
      return QCoreApplication::applicationName() + u' ' + ProgramVersion() +
             u'\n';
    case Action::PrintHelp:
    case Action::PrintHelpAll:
      return parser_.helpText();
    case Action::UsageError:
      return error_ + u'\n' + parser_.helpText();
    case Action::Run:
      break;
  }
  return {};
}

int CommandLine::Print() const {
  if (action_ == Action::PrintHelpAll) {
    // Qt lists its own options only from process(), which prints and exits.
    QCommandLineParser all;
    all.addHelpOption();
    all.addVersionOption();
    AddProgramOptions(all);
    all.process(arguments_);
  }
  const QByteArray text = Output().toLocal8Bit();
  std::FILE* to = action_ == Action::UsageError ? stderr : stdout;
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), to);
  std::fflush(to);
  return action_ == Action::UsageError ? kUsageExitStatus : 0;
}
