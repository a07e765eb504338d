// Runs GoogleTest inside a QApplication on the offscreen platform, from a
// temporary current folder, so no test writes outside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Relay Monitor"));
  QTemporaryDir cwd;
  if (!cwd.isValid()) return 2;
  std::filesystem::current_path(cwd.path().toStdString());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
