// relay-recorder's command line:
//
//   relay-recorder [--config FILE]                      records
//   relay-recorder history --config FILE [--station ID] [--from T] [--to T]
//                  [--format text|csv|json]
//   relay-recorder soe --config FILE --from T --to T [--format ...]
//   relay-recorder gaps --config FILE [--format ...]
//   relay-recorder passwd FILE NAME                   an account of the page
//   relay-recorder --help | --version
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace recorder {

inline constexpr int kUsageExitStatus = 2;
inline constexpr int kDatabaseExitStatus = 74;  // EX_IOERR
inline constexpr int kConfigExitStatus = 78;    // EX_CONFIG

struct CommandLine {
  enum class Action {
    kRecord,
    kHistory,
    kSoe,
    kGaps,
    kPasswd,
    kHelp,
    kVersion,
    kError
  };
  Action action = Action::kRecord;
  QString config;
  std::optional<QString> station, from, to;
  QString format = QStringLiteral("text");
  QString error;         // kError: what is wrong
  QStringList operands;  // kPasswd: the accounts file and the name
};

// `arguments` without the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);
QString UsageText();

}  // namespace recorder
