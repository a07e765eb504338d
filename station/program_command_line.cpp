/*
 * Turns a command line into one answer, then into text and an exit status. The constructor
 * registers the shared options, Parse settles the answer, Output builds the text from it, and
 * Print picks the stream and status from the same answer. A program adds its options before Parse
 * and may call Refuse after it, so Output and Print come last.
 */
#include "station/program_command_line.h"

#include <QCoreApplication>
#include <cstdio>

// Help and version are options of our own, not addHelpOption() and
// addVersionOption(): those are answered only by process(), which exits
// with status 1 on an error and prints no usage.
ProgramCommandLine::ProgramCommandLine(const QString& description,
                                       const QCommandLineOption* afterHelp)
    : help_({QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Displays help on commandline options.")),
      version_({QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("Displays version information.")) {
  parser_.setApplicationDescription(description);
  parser_.addOption(help_);
  if (afterHelp) {
    // A copy is kept because Parse asks for the option later, when the caller's own may be gone.
    afterHelp_ = *afterHelp;
    parser_.addOption(*afterHelp);
  }
  parser_.addOption(version_);
}

void ProgramCommandLine::Parse(const QStringList& arguments) {
  // The first match wins: "-h -v" prints the help, and a parse error comes before both, even with
  // -h present.
  if (!parser_.parse(arguments)) {
    Refuse(parser_.errorText());
  } else if (parser_.isSet(help_)) {
    answer_ = Answer::kPrintHelp;
  } else if (afterHelp_ && parser_.isSet(*afterHelp_)) {
    afterHelpAsked_ = true;
  } else if (parser_.isSet(version_)) {
    answer_ = Answer::kPrintVersion;
  } else if (!parser_.positionalArguments().isEmpty()) {
    Refuse(QStringLiteral("Unexpected argument '%1'.")
               .arg(parser_.positionalArguments().constFirst()));
  }
}

void ProgramCommandLine::Refuse(const QString& error) {
  // Replaces an answer Parse has already set, so a rule checked afterwards overrides help or
  // version.
  answer_ = Answer::kUsageError;
  error_ = error;
}

QString ProgramCommandLine::Output(const QString& version) const {
  switch (answer_) {
    case Answer::kPrintVersion:
      return QCoreApplication::applicationName() + u' ' + version + u'\n';
    case Answer::kPrintHelp:
      return parser_.helpText();
    case Answer::kUsageError:
      return error_ + u'\n' + parser_.helpText();
    case Answer::kRun:
      break;
  }
  return {};
}

int ProgramCommandLine::Print(const QString& text) const {
  const QByteArray bytes = text.toLocal8Bit();
  std::FILE* to = answer_ == Answer::kUsageError ? stderr : stdout;
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
  std::fflush(to);
  return answer_ == Answer::kUsageError ? kUsageExitStatus : 0;
}
