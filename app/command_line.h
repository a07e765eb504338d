// The monitor's command line: what it asks for, decided before any window
// exists, so that --version, --help and a wrong option need no window and
// write nothing.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "station/program_command_line.h"

// The program's version, from the build (the project's version).
QString ProgramVersion();

// Whether `arguments` (the program's name first) may hold an option that
// Qt's application object takes for itself (-platform, -style...: one dash
// or two, with "=value" or not). Only a QApplication can tell such an option
// from an unknown one; a command line without any needs no display to be
// called wrong.
bool MayHoldQtOptions(const QStringList& arguments);

class CommandLine {
 public:
  enum class Action {
    Run,           // open the window
    PrintVersion,  // --version, -v
    PrintHelp,     // --help, -h
    PrintHelpAll,  // --help-all: Qt's options too
    UsageError,    // an unknown option, a missing value, an argument
  };

  // `arguments` starts with the program's name, as
  // QCoreApplication::arguments() gives them once Qt has taken its own.
  explicit CommandLine(const QStringList& arguments);

  Action action() const { return action_; }
  QString port() const;   // --port TEXT, empty when not given
  bool start() const;     // --start: Start COM once the window is shown
  bool defaults() const;  // --defaults: the designer's values, not the
                          // remembered ones
  bool plant() const;     // --plant: the plant view instead of the window

  // What PrintVersion, PrintHelp and UsageError print (for an error: the
  // error, then the usage). Names the program as the application object
  // does.
  QString Output() const;
  // Prints the output (standard error for a usage error, standard output
  // otherwise) and returns the exit status. --help-all is Qt's own text.
  int Print() const;

 private:
  QCommandLineOption helpAll_;
  QCommandLineOption port_;
  QCommandLineOption start_;
  QCommandLineOption defaults_;
  QCommandLineOption plant_;
  QStringList arguments_;
  ProgramCommandLine line_;
  Action action_ = Action::Run;
};
