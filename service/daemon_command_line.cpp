/*
 * Turns the program's arguments into one action. The constructor does all the work: it registers
 * the option, parses, refuses a run without a configuration and translates the parser's answer, so
 * the object is complete once built. Output and Print only hand on to ProgramCommandLine.
 */
#include "service/daemon_command_line.h"

#include <QCoreApplication>

namespace service {

DaemonCommandLine::DaemonCommandLine(const QStringList& arguments)
    : config_({QStringLiteral("c"), QStringLiteral("config")},
              QStringLiteral("The station's configuration file (INI): the "
                             "window's settings, [station] name and "
                             "logFolder, [mqtt]."),
              QStringLiteral("FILE")),
      line_(QStringLiteral(
          "Runs one relay monitor station without a window: the device's "
          "reports on a serial line become dated log lines, saved to files, "
          "with the events in the system journal.")) {
  line_.AddOption(config_);
  line_.Parse(arguments);
  // Only a run needs the file, so --help passes without it. An option given with an empty value is
  // set but still refused. This check stands before the switch, which reads the answer again.
  if (line_.answer() == ProgramCommandLine::Answer::kRun &&
      (!line_.parser().isSet(config_) || config().isEmpty())) {
    line_.Refuse(QStringLiteral("No configuration: --config FILE is needed."));
  }
  switch (line_.answer()) {
    case ProgramCommandLine::Answer::kRun:
      action_ = Action::Run;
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

QString DaemonCommandLine::Output() const {
  return line_.Output(QCoreApplication::applicationVersion());
}

int DaemonCommandLine::Print() const { return line_.Print(Output()); }

}  // namespace service
