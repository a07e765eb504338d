// Every program's options as its help lists them: -h and --help print the
// usage and exit 0, each listed option is taken (with a value where the help
// names one), and an option nobody knows prints the whole usage on standard
// error and exits 2.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Program {
  const char* name;
  const char* path;
};

const Program kPrograms[] = {
    {"Monitor", RELAY_MONITOR},
#ifdef RELAY_MONITORD
    {"Daemon", RELAY_MONITORD},
#endif
#ifdef RELAY_SIMULATOR
    {"Simulator", RELAY_SIMULATOR},
#endif
#ifdef RELAY_RECORDER
    {"Recorder", RELAY_RECORDER},
#endif
};

struct Ran {
  int exitCode = -1;
  QString out;
  QString err;
};

Ran RunProgram(const QString& path, const QStringList& args) {
  QTemporaryDir home;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.path() + "/config");
  env.insert("XDG_STATE_HOME", home.path() + "/state");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(home.path());
  p.start(path, args);
  Ran run;
  if (!p.waitForStarted(10000) || !p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(5000);
    run.err = QStringLiteral("did not end: ") + args.join(u' ');
    return run;
  }
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

// A value the help's placeholder stands for.
QString ValueFor(const QString& placeholder) {
  const QString bare = QString(placeholder).remove(u'<').remove(u'>');
  if (bare == u"N") return QStringLiteral("9600");  // a speed too
  if (bare == u"T") return QStringLiteral("2026-12-31T02:14");
  if (bare.contains(u'|')) return bare.section(u'|', 0, 0);
  return QStringLiteral("x");
}

// One option as the help lists it: the words before it (a command) and its
// placeholder, if it takes a value.
struct ListedOption {
  QStringList command;
  QString option;
  QString placeholder;
};

// The options of the help's option lines ("  -c, --config <FILE>  ...") and
// of its usage lines ("Usage: prog history --config FILE [--from T]").
std::vector<ListedOption> OptionsIn(const QString& help) {
  std::vector<ListedOption> found;
  static const QRegularExpression listed(QStringLiteral(
      R"(^\s+(?:-\w, )?(--[a-z][a-z-]*)(?:[ =](<?[A-Z][A-Z|a-z]*>?))?)"));
  static const QRegularExpression usage(QStringLiteral(
      R"(^\s*(?:Usage:\s*)?\S*relay-[a-z]+((?:\s+[a-z]+)?)\s+(.*)$)"));
  static const QRegularExpression inUsage(QStringLiteral(
      R"((--[a-z][a-z-]*)(?:\s+([A-Z][A-Za-z|]*|[a-z]+(?:\|[a-z]+)+))?)"));
  for (const QString& line : help.split(u'\n')) {
    if (const auto m = listed.match(line); m.hasMatch()) {
      found.push_back({{}, m.captured(1), m.captured(2)});
      continue;
    }
    const auto u = usage.match(line);
    if (!u.hasMatch()) continue;
    const QString command = u.captured(1).trimmed();
    auto it = inUsage.globalMatch(u.captured(2));
    while (it.hasNext()) {
      const auto m = it.next();
      found.push_back({command.isEmpty() ? QStringList() : QStringList{command},
                       m.captured(1), m.captured(2)});
    }
  }
  return found;
}

class ProgramOptions : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramOptions, HelpListsOptionsThatAreEachTaken) {
  const QString path = QString::fromUtf8(GetParam().path);
  const Ran help = RunProgram(path, {"--help"});
  ASSERT_EQ(help.exitCode, 0) << help.err.toStdString();
  ASSERT_FALSE(help.out.isEmpty());
  const Ran shortHelp = RunProgram(path, {"-h"});
  EXPECT_EQ(shortHelp.exitCode, 0) << shortHelp.err.toStdString();
  EXPECT_EQ(shortHelp.out, help.out);

  const std::vector<ListedOption> options = OptionsIn(help.out);
  ASSERT_FALSE(options.empty()) << help.out.toStdString();
  for (const ListedOption& o : options) {
    // The option is read, then the help ends the program: a parser that
    // refused the option would exit 2 before it.
    QStringList args = o.command;
    args << o.option;
    if (!o.placeholder.isEmpty()) args << ValueFor(o.placeholder);
    if (o.option != u"--help") args << "--help";
    const Ran run = RunProgram(path, args);
    EXPECT_EQ(run.exitCode, 0) << args.join(u' ').toStdString() << "\n"
                               << run.err.toStdString();
  }
}

TEST_P(ProgramOptions, AnUnknownOptionPrintsTheUsageAndExitsTwo) {
  const QString path = QString::fromUtf8(GetParam().path);
  const Ran help = RunProgram(path, {"--help"});
  const QString usageLine = help.out.section(u'\n', 0, 0).trimmed();
  const Ran bad = RunProgram(path, {"--no-such-option"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.out.isEmpty()) << bad.out.toStdString();
  EXPECT_TRUE(bad.err.contains(usageLine.section(u' ', 1)))
      << bad.err.toStdString();
  // The whole usage: every option the help lists.
  for (const ListedOption& o : OptionsIn(help.out)) {
    EXPECT_TRUE(bad.err.contains(o.option))
        << o.option.toStdString() << " missing from\n"
        << bad.err.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Every, ProgramOptions, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
