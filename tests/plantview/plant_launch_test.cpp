// relay-monitor --plant as the program it is: it reads the broker from the
// [mqtt] group of the user's settings file and subscribes there, and writes
// nothing back.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <filesystem>

#include "tests/support/child_environment.h"
#include "tests/support/files.h"
#include "tests/support/mosquitto_broker.h"
#include "tests/support/mosquitto_pub.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(PlantLaunch, SubscribesToTheBrokerOfTheSettingsFileAndWritesNothing) {
  TempFolder temp;
  for (const char* sub : {"home", "config", "state", "runtime", "cwd"})
    fs::create_directory(temp.path() / sub);
  fs::permissions(temp.path() / "runtime", fs::perms::owner_all);
  MosquittoBroker broker(temp.path());
  ASSERT_TRUE(broker.running()) << broker.output();
  ASSERT_TRUE(MosquittoPub(broker.port(), "plant/st-1/status", "online", true));

  const fs::path settings =
      temp.path() / "config" / "relay-monitor" / "relay-monitor.ini";
  fs::create_directories(settings.parent_path());
  {
    QSettings s(QString::fromStdString(settings.string()),
                QSettings::IniFormat);
    s.setValue(QStringLiteral("mqtt/host"), QStringLiteral("127.0.0.1"));
    s.setValue(QStringLiteral("mqtt/port"), broker.port());
    s.setValue(QStringLiteral("mqtt/prefix"), QStringLiteral("plant"));
    s.setValue(QStringLiteral("window/language"), QStringLiteral("en"));
  }
  const std::string before = ReadFile(settings);

  QProcess program;
  QProcessEnvironment env =
      ChildEnvironment(QString::fromStdString(temp.path().string()));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(
      QString::fromStdString((temp.path() / "cwd").string()));
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(RELAY_MONITOR), {QStringLiteral("--plant")});
  ASSERT_TRUE(program.waitForStarted(10000));
  // The broker tells when the view connects: a clean session with the
  // view's keep-alive of 30 s (the publisher above used 60).
  EXPECT_TRUE(broker.WaitForLog("(p2, c1, k30).", 20000)) << broker.output();
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(10000));

  EXPECT_EQ(ReadFile(settings), before);
  // No serial trace, no log folder, no journal: the plant view has no port.
  EXPECT_TRUE(fs::is_empty(temp.path() / "cwd"));
  EXPECT_TRUE(fs::is_empty(temp.path() / "state"));
}

}  // namespace
