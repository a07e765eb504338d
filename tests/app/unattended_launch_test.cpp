// Starting without anyone at the window: --start and --defaults as read from
// the command line, and the program as a process that opens its port by
// itself and remembers its settings in the user's configuration folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "tests/support/child_environment.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct LaunchCase {
  const char* name;
  QStringList arguments;
  bool start;
  bool defaults;
  QString port;
};

TEST(LaunchOptions, StartAndDefaultsAreReadBesideThePort) {
  const LaunchCase cases[] = {
      {"Nothing", {}, false, false, {}},
      {"Start", {"--start"}, true, false, {}},
      {"Defaults", {"--defaults"}, false, true, {}},
      {"All", {"--defaults", "--port", "3", "--start"}, true, true, "3"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line(QStringList{QStringLiteral("relay-monitor")} +
                           c.arguments);
    EXPECT_EQ(line.action(), CommandLine::Action::Run);
    EXPECT_EQ(line.start(), c.start);
    EXPECT_EQ(line.defaults(), c.defaults);
    EXPECT_EQ(line.port(), c.port);
  }
  const QString help =
      CommandLine({QStringLiteral("relay-monitor"), QStringLiteral("--help")})
          .Output();
  EXPECT_TRUE(help.contains(u"--start"));
  EXPECT_TRUE(help.contains(u"--defaults"));
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sub : {"home", "config", "state", "runtime", "cwd"})
      fs::create_directory(temp_.path() / sub);
    ::chmod((temp_.path() / "runtime").c_str(), 0700);
  }
  void TearDown() override {
    // SIGTERM closes the window as the close button does, so the program
    // lets go of its port (and Qt's lock file of it) before it ends.
    if (program_.state() != QProcess::NotRunning) {
      program_.terminate();
      if (!program_.waitForFinished(10000)) {
        program_.kill();
        program_.waitForFinished(10000);
      }
    }
  }
  QString Folder(const char* sub) const {
    return QString::fromStdString((temp_.path() / sub).string());
  }
  void Run(const QStringList& arguments) {
    QProcessEnvironment env =
        ChildEnvironment(QString::fromStdString(temp_.path().string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program_.setProcessEnvironment(env);
    program_.setWorkingDirectory(Folder("cwd"));
    program_.start(QStringLiteral(RELAY_MONITOR), arguments);
    ASSERT_TRUE(program_.waitForStarted(10000));
  }
  // The serial component's trace file says so once the port is read.
  bool WaitUntilReading() {
    const fs::path trace = temp_.path() / "cwd" / "temp";
    return QTest::qWaitFor(
               [&] {
                 return FileText(trace).find("; reading") !=
                            std::string::npos ||
                        program_.state() == QProcess::NotRunning;
               },
               20000) &&
           program_.state() == QProcess::Running;
  }

  TempFolder temp_;
  PtyPair pty_;
  QProcess program_;
};

// The successful Start COM also writes the settings, in the user's
// configuration folder, with the port as --port gave it.
TEST_F(Launch, StartOpensThePortWithoutAClickAndRemembersTheSettings) {
  Run({QStringLiteral("--start"), QStringLiteral("--port"),
       QString::fromStdString(pty_.SlavePath())});
  ASSERT_TRUE(WaitUntilReading())
      << program_.readAllStandardError().toStdString();
  const fs::path ini =
      temp_.path() / "config" / "relay-monitor" / "relay-monitor.ini";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ini); }, 5000));
  const std::string text = FileText(ini);
  EXPECT_NE(text.find("field=" + pty_.SlavePath()), std::string::npos) << text;
  EXPECT_NE(text.find("input1=NDP2"), std::string::npos) << text;
}

}  // namespace
