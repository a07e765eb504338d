// What the programs' command lines share: -h/--help, -v/--version, the
// parsing, an argument where none is taken, and the answer to a wrong
// command line (the error, then the whole usage, on standard error, exit
// status 2). Each program adds its own options and rules.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

// Exit status of a command line the program does not understand.
inline constexpr int kUsageExitStatus = 2;

class ProgramCommandLine {
 public:
  enum class Answer {
    kRun,
    kPrintHelp,     // --help, -h
    kPrintVersion,  // --version, -v
    kUsageError,    // an unknown option, a missing value, an argument
  };

  // `afterHelp`: an option listed and answered after help and before
  // version (a second help); Answer() is kRun when it is asked, and the
  // caller answers it.
  explicit ProgramCommandLine(const QString& description,
                              const QCommandLineOption* afterHelp = nullptr);

  void AddOption(const QCommandLineOption& option) {
    parser_.addOption(option);
  }
  // Parses `arguments` (the program's name first); the program's own
  // options (set by AddOption) are read from parser() after.
  void Parse(const QStringList& arguments);
  // A rule of the program's own refuses the command line.
  void Refuse(const QString& error);

  Answer answer() const { return answer_; }
  bool AfterHelpAsked() const { return afterHelpAsked_; }
  const QCommandLineParser& parser() const { return parser_; }

  // What the answer prints: the help, "<name> <version>", or the error
  // and the help; nothing to run.
  QString Output(const QString& version) const;
  // Prints `text` (standard error for a usage error, standard output
  // otherwise) and returns the exit status.
  int Print(const QString& text) const;

 private:
  QCommandLineOption help_;
  QCommandLineOption version_;
  std::optional<QCommandLineOption> afterHelp_;
  QCommandLineParser parser_;
  Answer answer_ = Answer::kRun;
  bool afterHelpAsked_ = false;
  QString error_;
};
