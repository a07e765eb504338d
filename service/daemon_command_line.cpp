#include "service/daemon_command_line.h"

#include <QCoreApplication>
#include <cstdio>

namespace service {

// Help and version are options of our own: QCommandLineParser's own are
// answered only by process(), which exits with status 1 on an error.
DaemonCommandLine::DaemonCommandLine(const QStringList& arguments)
    : help_({QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Displays help on commandline options.")),
      version_({QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("Displays version information.")),
      config_({QStringLiteral("c"), QStringLiteral("config")},
              QStringLiteral("The station's configuration file (INI): the "
                             "window's settings, [station] name and "
                             "logFolder, [mqtt]."),
              QStringLiteral("FILE")) {
  parser_.setApplicationDescription(
      QStringLiteral("Runs one relay monitor station without a window: the "
                     "device's reports on a serial line become dated log "
                     "lines, saved to files, with the events in the system "
                     "journal."));
  parser_.addOption(help_);
  parser_.addOption(version_);
  parser_.addOption(config_);

  if (!parser_.parse(arguments)) {
    action_ = Action::UsageError;
    error_ = parser_.errorText();
  } else if (parser_.isSet(help_)) {
    action_ = Action::PrintHelp;
  } else if (parser_.isSet(version_)) {
    action_ = Action::PrintVersion;
  } else if (!parser_.positionalArguments().isEmpty()) {
    action_ = Action::UsageError;
    error_ = QStringLiteral("Unexpected argument '%1'.")
                 .arg(parser_.positionalArguments().constFirst());
  } else if (!parser_.isSet(config_) || config().isEmpty()) {
    action_ = Action::UsageError;
    error_ = QStringLiteral("No configuration: --config FILE is needed.");
  }
}

QString DaemonCommandLine::Output() const {
  switch (action_) {
    case Action::PrintVersion:
      return QCoreApplication::applicationName() + u' ' +
             QCoreApplication::applicationVersion() + u'\n';
    case Action::PrintHelp:
      return parser_.helpText();
    case Action::UsageError:
      return error_ + u'\n' + parser_.helpText();
    case Action::Run:
      break;
  }
  return {};
}

int DaemonCommandLine::Print() const {
  const QByteArray text = Output().toLocal8Bit();
  std::FILE* to = action_ == Action::UsageError ? stderr : stdout;
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), to);
  std::fflush(to);
  return action_ == Action::UsageError ? kUsageExitStatus : 0;
}

}  // namespace service
