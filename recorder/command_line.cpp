/*
 * Turns the argument list into a CommandLine in two stages: one pass over the arguments fills in
 * the fields, then checks on the finished result decide whether the options suit the command.
 * Because those checks wait for the end, options may stand before or after the command word. Help,
 * version and any error return at once, and without a command the action keeps its default,
 * kRecord.
 */
#include "recorder/command_line.h"

namespace recorder {

CommandLine ParseCommandLine(const QStringList& arguments) {
  CommandLine line;
  // Returns a copy of the shared result with the error set, so each check can be a plain return
  // fail(...).
  auto fail = [&line](const QString& why) {
    line.action = CommandLine::Action::kError;
    line.error = why;
    return line;
  };
  bool command = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString a = arguments[i];
    std::optional<QString> inlineValue;
    // Split at the first '=', so "--config=a=b" gives the value "a=b".
    if (a.startsWith(u"--") && a.contains(u'=')) {
      inlineValue = a.mid(a.indexOf(u'=') + 1);
      a = a.left(a.indexOf(u'='));
    }
    // Consumes the next argument, so call it only for an option known to take a value. It takes
    // whatever follows: "--from --to" makes "--to" the value of --from.
    auto value = [&]() -> std::optional<QString> {
      if (inlineValue) return inlineValue;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (a == u"--help" || a == u"-h") {
      line.action = CommandLine::Action::kHelp;
      return line;
    }
    if (a == u"--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    if (a == u"--config" || a == u"--station" || a == u"--from" ||
        a == u"--to" || a == u"--format") {
      const std::optional<QString> v = value();
      if (!v) return fail(a + QStringLiteral(" needs a value"));
      // A repeated option overwrites its earlier value.
      if (a == u"--config") line.config = *v;
      if (a == u"--station") line.station = *v;
      if (a == u"--from") line.from = *v;
      if (a == u"--to") line.to = *v;
      if (a == u"--format") line.format = *v;
      continue;
    }
    if (a.startsWith(u'-')) return fail(QStringLiteral("unknown option ") + a);
    // This must come before the check for a second command, since passwd has already set
    // `command`. A third operand falls through and is refused there.
    if (line.action == CommandLine::Action::kPasswd &&
        line.operands.size() < 2) {
      line.operands << a;
      continue;
    }
    if (command) return fail(QStringLiteral("unexpected argument ") + a);
    command = true;
    if (a == u"history")
      line.action = CommandLine::Action::kHistory;
    else if (a == u"soe")
      line.action = CommandLine::Action::kSoe;
    else if (a == u"gaps")
      line.action = CommandLine::Action::kGaps;
    else if (a == u"passwd")
      line.action = CommandLine::Action::kPasswd;
    else
      return fail(QStringLiteral("unknown command ") + a);
  }
  using A = CommandLine::Action;
  const bool query = line.action == A::kHistory || line.action == A::kSoe ||
                     line.action == A::kGaps;
  if (query && line.config.isEmpty())
    return fail(QStringLiteral("--config FILE is needed"));
  if (line.action == A::kPasswd && line.operands.size() != 2)
    return fail(QStringLiteral("passwd needs FILE and NAME"));
  // Query dereferences both times for soe and relies on this check.
  if (line.action == A::kSoe && (!line.from || !line.to))
    return fail(QStringLiteral("soe needs --from and --to"));
  // The value of --format is not judged here; Query does that.
  if (!query && (line.station || line.from || line.to))
    return fail(QStringLiteral("--station, --from and --to belong to a query"));
  if (line.action != A::kHistory && line.station)
    return fail(QStringLiteral("--station belongs to history"));
  return line;
}

QString UsageText() {
  return QStringLiteral(
      "Usage: relay-recorder [--config FILE]\n"
      "       relay-recorder history --config FILE [--station ID] [--from T]"
      " [--to T] [--format text|csv|json]\n"
      "       relay-recorder soe --config FILE --from T --to T"
      " [--format text|csv|json]\n"
      "       relay-recorder gaps --config FILE [--format text|csv|json]\n"
      "       relay-recorder passwd FILE NAME\n"
      "\n"
      "Records every station's events and retained states from the plant's\n"
      "MQTT broker into a database (SQLite or PostgreSQL), each event once.\n"
      "history lists events in time order; soe lists every input change of\n"
      "every station with the first change of each burst marked first-out;\n"
      "gaps lists the events still missing. Times are ISO 8601 (local time\n"
      "unless an offset is given), for example 2026-12-31T02:14.\n"
      "passwd adds NAME to the page's accounts FILE (or gives it a new\n"
      "password), asking for the password twice.\n"
      "\n"
      "  --config FILE  the configuration ([mqtt] and [recorder] groups)\n"
      "  --help         this text\n"
      "  --version      the program's version\n");
}

}  // namespace recorder
