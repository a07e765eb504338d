// The service's command line: a configuration to run, help, version, and a
// usage error for everything else (status 2, the usage after the error).
#include "service/daemon_command_line.h"

#include <gtest/gtest.h>

namespace {

using Action = service::DaemonCommandLine::Action;

// One command line and how it has to be read. `config` is compared only for Run and `error` only
// for UsageError, so other cases leave them empty.
struct LineCase {
  const char* name;
  QStringList arguments;  // after the program's name
  Action action;
  QString config;
  QString error;  // a usage error's first line
};
// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReadsTheServiceLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadsTheServiceLine, AsMeant) {
  const LineCase& c = GetParam();
  // The program's name goes first, as in argv, so the cases list only what follows it.
  const service::DaemonCommandLine line(QStringList{"relay-monitord"} +
                                        c.arguments);
  EXPECT_EQ(line.action(), c.action);
  if (c.action == Action::Run) {
    EXPECT_EQ(line.config(), c.config);
  }
  const QString output = line.Output();
  if (c.action == Action::UsageError) {
    // Takes the first line only, since the usage text comes after the error.
    EXPECT_EQ(output.section(u'\n', 0, 0), c.error);
    EXPECT_TRUE(output.contains(u"--config <FILE>")) << output.toStdString();
  }
  if (c.action == Action::PrintHelp) {
    EXPECT_TRUE(output.startsWith(u"Usage: ")) << output.toStdString();
    EXPECT_TRUE(output.contains(u"--config <FILE>"));
  }
}

// The cases also fix what wins when options meet: help over a given configuration, and an unknown
// option over help. An empty file name counts as no configuration, while --config with nothing
// after it is a missing value.
const LineCase kLines[] = {
    {"Config",
     {"--config", "/etc/relay-monitor/pump.ini"},
     Action::Run,
     "/etc/relay-monitor/pump.ini",
     {}},
    {"ConfigWithEquals", {"--config=pump.ini"}, Action::Run, "pump.ini", {}},
    {"ShortConfig", {"-c", "pump.ini"}, Action::Run, "pump.ini", {}},
    {"Help", {"--help"}, Action::PrintHelp, {}, {}},
    {"HelpWithConfig", {"--config", "x.ini", "-h"}, Action::PrintHelp, {}, {}},
    {"Version", {"--version"}, Action::PrintVersion, {}, {}},
    {"Nothing",
     {},
     Action::UsageError,
     {},
     "No configuration: --config FILE is needed."},
    {"EmptyConfig",
     {"--config", ""},
     Action::UsageError,
     {},
     "No configuration: --config FILE is needed."},
    {"ConfigWithoutFile",
     {"--config"},
     Action::UsageError,
     {},
     "Missing value after '--config'."},
    {"UnknownOption",
     {"--config", "x.ini", "--start"},
     Action::UsageError,
     {},
     "Unknown option 'start'."},
    {"UnknownBesideHelp",
     {"--help", "--bogus"},
     Action::UsageError,
     {},
     "Unknown option 'bogus'."},
    {"Argument",
     {"--config", "x.ini", "pump"},
     Action::UsageError,
     {},
     "Unexpected argument 'pump'."},
};
// The last argument names each test after its case. GoogleTest needs these names unique and
// without blanks or punctuation, so a new case's name must be too.
INSTANTIATE_TEST_SUITE_P(Lines, ReadsTheServiceLine,
                         ::testing::ValuesIn(kLines), [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(DaemonCommandLine, UsageErrorExitsTwoOnStandardError) {
  const service::DaemonCommandLine line(QStringList{"relay-monitord", "-x"});
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Print both writes the text and returns the exit status, so the captures have to be running
  // before it is called.
  EXPECT_EQ(line.Print(), service::kUsageExitStatus);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  // Standard error holds exactly what Output returns, with nothing added around it.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            line.Output().toStdString());
}

}  // namespace
