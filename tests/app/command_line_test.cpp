// The command line: what each argument list asks for, and the program as a
// process: --version and --help answer without a window (without a display
// for the two of them), a command line it does not understand gets the usage
// and status 2, and none of them writes a file anywhere.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_environment.h"
#include "tests/support/temp_folder.h"

namespace {

using Action = CommandLine::Action;

// Tables of cases drive most of these tests: each row becomes one test, named after its `name`,
// which therefore has to be unique in its table and made of letters, digits or underscores. The
// parsing tests build a CommandLine, or call MayHoldQtOptions, inside the test process. The last
// group starts the built program as a child with its working folder in a temporary folder, then
// checks its exit status, both output streams and that the folder's tree is the same as before.
struct ParseCase {
  const char* name;
  QStringList arguments;  // after the program's name
  Action action;
  QString port;
  QString errorText;  // for a usage error: the first line of the output
};

// googletest finds this by the argument's type, so it must stay in the namespace of ParseCase. A
// failure then shows the row's name instead of the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ReadsTheCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ReadsTheCommandLine, AsTheUserMeantIt) {
  const ParseCase& c = GetParam();
  // The list is laid out like argv, with the program's name first; the rows leave that out.
  const CommandLine line(QStringList{QStringLiteral("relay-monitor")} +
                         c.arguments);
  EXPECT_EQ(line.action(), c.action);
  EXPECT_EQ(line.port(), c.port);
  if (c.action == Action::UsageError) {
    const QString output = line.Output();
    // Section 0 is the text before the first line break, so the error line has to match whole:
    // "Unknown option 'bogus'." without the usage after it.
    EXPECT_EQ(output.section(u'\n', 0, 0), c.errorText);
    // The usage follows the error.
    EXPECT_TRUE(output.contains(u"Usage: "));
    EXPECT_TRUE(output.contains(u"--port <TEXT>"));
  }
}

// The rows also fix what wins when options meet. Help goes before version, and an unknown option
// before either answer is a usage error even beside --version. --port takes the next argument as
// its text whatever it looks like, so "--port --version" runs with the port "--version". A usage
// error leaves the port empty.
const ParseCase kParseCases[] = {
    {"Nothing", {}, Action::Run, {}, {}},
    {"Port", {"--port", "ttyUSB0"}, Action::Run, "ttyUSB0", {}},
    {"PortWithEquals", {"--port=/dev/pts/4"}, Action::Run, "/dev/pts/4", {}},
    {"PortThatLooksLikeAnOption",
     {"--port", "--version"},
     Action::Run,
     "--version",
     {}},
    {"Version", {"--version"}, Action::PrintVersion, {}, {}},
    {"ShortVersion", {"-v"}, Action::PrintVersion, {}, {}},
    {"Help", {"--help"}, Action::PrintHelp, {}, {}},
    {"ShortHelp", {"-h"}, Action::PrintHelp, {}, {}},
    {"HelpWinsOverVersion", {"--version", "--help"}, Action::PrintHelp, {}, {}},
    {"HelpAll", {"--help-all"}, Action::PrintHelpAll, {}, {}},
    {"UnknownOption",
     {"--bogus"},
     Action::UsageError,
     {},
     "Unknown option 'bogus'."},
    {"UnknownBesideVersion",
     {"--version", "--bogus"},
     Action::UsageError,
     {},
     "Unknown option 'bogus'."},
    {"PortWithoutText",
     {"--port"},
     Action::UsageError,
     {},
     "Missing value after '--port'."},
    {"Argument",
     {"ttyUSB0"},
     Action::UsageError,
     {},
     "Unexpected argument 'ttyUSB0'."},
};
INSTANTIATE_TEST_SUITE_P(Arguments, ReadsTheCommandLine,
                         ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                           // Gives names such as
                           // Arguments/ReadsTheCommandLine.AsTheUserMeantIt/Port, so a single row
                           // can be picked with a filter.
                           return std::string(info.param.name);
                         });

TEST(CommandLinePlant, AsksForThePlantViewOnlyWhenGiven) {
  const CommandLine plant(
      {QStringLiteral("relay-monitor"), QStringLiteral("--plant")});
  EXPECT_EQ(plant.action(), Action::Run);
  EXPECT_TRUE(plant.plant());
  // An action that runs the program has nothing to print.
  EXPECT_TRUE(plant.Output().isEmpty());
  const CommandLine window({QStringLiteral("relay-monitor")});
  EXPECT_FALSE(window.plant());
  const CommandLine help(
      {QStringLiteral("relay-monitor"), QStringLiteral("--help")});
  EXPECT_TRUE(help.Output().contains(u"--plant"));
}

TEST(CommandLineVersion, IsTheProjectsVersionAfterTheProgramsName) {
  const CommandLine line(
      {QStringLiteral("relay-monitor"), QStringLiteral("--version")});
  EXPECT_EQ(ProgramVersion(), QStringLiteral(RELAY_PROJECT_VERSION));
  // Adjacent literals are joined by the compiler, so the macro must be a string literal. The line
  // is compared whole, with its line break.
  EXPECT_EQ(line.Output(),
            QStringLiteral("Relay Monitor " RELAY_PROJECT_VERSION "\n"));
}

struct QtOptionCase {
  const char* name;
  QStringList arguments;  // after the program's name
  bool mayHoldQtOptions;
};

void PrintTo(const QtOptionCase& c, std::ostream* os) { *os << c.name; }

class TellsQtOptions : public ::testing::TestWithParam<QtOptionCase> {};

TEST_P(TellsQtOptions, ByTheirNames) {
  const QtOptionCase& c = GetParam();
  // Works on the plain argument list, without a CommandLine.
  EXPECT_EQ(MayHoldQtOptions(QStringList{QStringLiteral("relay-monitor")} +
                             c.arguments),
            c.mayHoldQtOptions);
}

// One dash or two are both accepted, and the name is compared whole up to any "=": "-style=fusion"
// counts as "style", while "--styles" and "-platformx" do not count. A word without a dash, such
// as "platform" after --port, is no option.
const QtOptionCase kQtOptionCases[] = {
    {"Nothing", {}, false},
    {"OurOwnOnly", {"--port", "3", "--start", "--version"}, false},
    {"Unknown", {"--bogus"}, false},
    {"Platform", {"-platform", "offscreen"}, true},
    {"TwoDashes", {"--platform", "offscreen"}, true},
    {"WithEquals", {"-style=fusion"}, true},
    {"AmongOurs", {"--port", "3", "-reverse"}, true},
    {"OnlyTheWholeName", {"--styles", "-platformx"}, false},
    {"AValueIsNoOption", {"--port", "platform"}, false},
};
INSTANTIATE_TEST_SUITE_P(
    Arguments, TellsQtOptions, ::testing::ValuesIn(kQtOptionCases),
    [](const ::testing::TestParamInfo<QtOptionCase>& info) {
      return std::string(info.param.name);
    });

// The first element is skipped even when it looks like an option. The suite has a name of its own
// because TellsQtOptions is already a fixture class, and a plain TEST can't share its suite.
TEST(TellsQtOptionsOf, NotTheProgramsName) {
  EXPECT_FALSE(MayHoldQtOptions({QStringLiteral("-style")}));
}

// --- The program as a process ----------------------------------------------

struct RunCase {
  const char* name;
  QStringList arguments;
  bool display;  // false: no display at all, not even the offscreen one
  // Either 0 or kUsageExitStatus in the rows below.
  int exitCode;
  QString stdoutHas;  // empty: nothing on standard output
  QString stderrHas;  // empty: nothing on standard error
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class RunsTheProgram : public ::testing::TestWithParam<RunCase> {
 protected:
  // Every folder the program might write to, inside the test's own folder.
  void SetUp() override {
    // Created before the test takes its first look at the tree, so these folders are part of the
    // state that must not change.
    for (const char* sub :
         {"home", "config", "state", "data", "cache", "runtime", "cwd"}) {
      std::filesystem::create_directory(temp_.path() / sub);
    }
    ::chmod((temp_.path() / "runtime").c_str(), 0700);
  }
  // A set of paths compares equal whatever order the iterator visits them in; an entry added,
  // removed or renamed makes it differ.
  std::set<std::filesystem::path> Contents() const {
    std::set<std::filesystem::path> all;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(temp_.path()))
      all.insert(entry.path());
    return all;
  }
  QString Folder(const char* sub) const {
    return QString::fromStdString((temp_.path() / sub).string());
  }

  TempFolder temp_;
};

TEST_P(RunsTheProgram, AnswersAndWritesNothing) {
  const RunCase& c = GetParam();
  // Taken after SetUp and before the program starts; the same call after its end has to give an
  // equal set.
  const auto before = Contents();

  QProcessEnvironment env =
      ChildEnvironment(QString::fromStdString(temp_.path().string()));
  // A row without a display gets no platform from here, so the program must answer without relying
  // on one.
  if (c.display)
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  QProcess program;
  program.setProcessEnvironment(env);
  // A file written under a relative name would land in this folder and so show up in Contents().
  program.setWorkingDirectory(Folder("cwd"));
  program.start(QStringLiteral(RELAY_MONITOR), c.arguments);
  // False both when the program could not be started and when it is still running after 30
  // seconds; the error string tells which. The checks below need a finished process.
  ASSERT_TRUE(program.waitForFinished(30000))
      << program.errorString().toStdString();
  const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
  const QString err = QString::fromLocal8Bit(program.readAllStandardError());

  // Checked beside the exit code because that number has no meaning after a crash.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), c.exitCode) << err.toStdString();
  // An empty expectation is a strict one: the stream must be silent. Otherwise the text may stand
  // anywhere in it, so a help row names just one option from the long output.
  if (c.stdoutHas.isEmpty())
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();
  else
    EXPECT_TRUE(out.contains(c.stdoutHas)) << out.toStdString();
  if (c.stderrHas.isEmpty())
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
  else
    EXPECT_TRUE(err.contains(c.stderrHas)) << err.toStdString();
  EXPECT_EQ(Contents(), before);
}

// Answers are expected on standard output and usage errors on standard error, with the other
// stream empty. Rows with "\nUsage: " also require the usage to follow directly on the error line.
// The rows that pass "-platform offscreen" have `display` false, so the platform comes from the
// command line alone, and Qt's own option must not be reported as unknown.
const RunCase kRunCases[] = {
    {"Version",
     {"--version"},
     true,
     0,
     "Relay Monitor " RELAY_PROJECT_VERSION "\n",
     {}},
    {"VersionWithoutADisplay",
     {"--version"},
     false,
     0,
     "Relay Monitor " RELAY_PROJECT_VERSION "\n",
     {}},
    {"HelpWithoutADisplay", {"--help"}, false, 0, "--port <TEXT>", {}},
    {"HelpAll", {"--help-all"}, true, 0, "-platform", {}},
    {"VersionAfterQtsOwnOption",
     {"-platform", "offscreen", "--version"},
     false,
     0,
     "Relay Monitor " RELAY_PROJECT_VERSION "\n",
     {}},
    {"UnknownOption",
     {"--bogus"},
     true,
     kUsageExitStatus,
     {},
     "Unknown option 'bogus'.\nUsage: "},
    {"UnknownOptionBesideAPort",
     {"--port", "3", "-x"},
     true,
     kUsageExitStatus,
     {},
     "Unknown option 'x'."},
    {"Argument",
     {"ttyUSB0"},
     true,
     kUsageExitStatus,
     {},
     "Unexpected argument 'ttyUSB0'."},
    {"UnknownOptionWithoutADisplay",
     {"--bogus"},
     false,
     kUsageExitStatus,
     {},
     "Unknown option 'bogus'.\nUsage: "},
    {"ArgumentWithoutADisplay",
     {"ttyUSB0"},
     false,
     kUsageExitStatus,
     {},
     "Unexpected argument 'ttyUSB0'."},
    {"UnknownOptionBesideQtsOwn",
     {"-platform", "offscreen", "--bogus"},
     false,
     kUsageExitStatus,
     {},
     "Unknown option 'bogus'."},
};
INSTANTIATE_TEST_SUITE_P(CommandLines, RunsTheProgram,
                         ::testing::ValuesIn(kRunCases),
                         [](const ::testing::TestParamInfo<RunCase>& info) {
                           // The row's name again, here after
                           // CommandLines/RunsTheProgram.AnswersAndWritesNothing/.
                           return std::string(info.param.name);
                         });

}  // namespace
