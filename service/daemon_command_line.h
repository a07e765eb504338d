// relay-monitord's command line: --config FILE, --help, --version. Decided
// before anything else runs, so that help, version and a wrong command line
// write nothing.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "station/program_command_line.h"

namespace service {

// Exit statuses, as service managers and sysexits.h read them.
using ::kUsageExitStatus;
inline constexpr int kConfigExitStatus = 78;  // EX_CONFIG

class DaemonCommandLine {
 public:
  enum class Action { Run, PrintVersion, PrintHelp, UsageError };

  // `arguments` starts with the program's name.
  explicit DaemonCommandLine(const QStringList& arguments);

  Action action() const { return action_; }
  QString config() const { return line_.parser().value(config_); }

  // What PrintVersion, PrintHelp and UsageError print (an error first, then
  // the usage).
  QString Output() const;
  // Prints the output (standard error for a usage error) and returns the
  // exit status.
  int Print() const;

 private:
  QCommandLineOption config_;
  ProgramCommandLine line_;
  Action action_ = Action::Run;
};

}  // namespace service
