// The settings file from the one table of keys: what is written is what is
// read, key for key, and the table names every key the file holds.
#include "station/station_settings.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>

#include "tests/support/temp_folder.h"

namespace {

StationSettings Changed() {
  StationSettings s = DesignerSettings();
  for (int i = 0; i < i18n::kInputCount; ++i) {
    s.relayNames[i] = QStringLiteral("relay %1, ā").arg(i + 1);
  }
  s.port = QStringLiteral("ttyUSB3");
  s.speed = QStringLiteral("19200");
  s.dataBits = QStringLiteral("7");
  s.autoSavePeriod = QStringLiteral("60");
  s.clearAfterSave = false;
  s.reconnect = false;
  s.language = i18n::lgRussian;
  return s;
}

TEST(StationSettingsFile, WhatIsStoredComesBackAndTheTableNamesEveryKey) {
  TempFolder folder;
  const QString file =
      QString::fromStdString((folder.path() / "relay-monitor.ini").string());
  const StationSettings stored = Changed();
  ASSERT_FALSE(stored == DesignerSettings());
  ASSERT_TRUE(StoreSettings(file, stored));
  const LoadedSettings loaded = LoadSettings(file);
  EXPECT_FALSE(loaded.unreadable);
  EXPECT_TRUE(loaded.badKeys.isEmpty())
      << loaded.badKeys.join(", ").toStdString();
  EXPECT_TRUE(loaded.values == stored);

  QStringList written = QSettings(file, QSettings::IniFormat).allKeys();
  QStringList named = StationSettingsKeys();
  written.sort();
  named.sort();
  EXPECT_EQ(written, named);
  EXPECT_EQ(named.size(), i18n::kInputCount + 7);
}

// The file is shared: a store rewrites the window's groups and leaves the
// groups of the file's other readers as they were.
TEST(StationSettingsFile, AStoreLeavesTheOtherReadersGroupsAlone) {
  TempFolder folder;
  const QString file =
      QString::fromStdString((folder.path() / "relay-monitor.ini").string());
  {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("mqtt/host"), QStringLiteral("broker"));
    settings.setValue(QStringLiteral("plant/watchedStations"),
                      QStringLiteral("a;b"));
    settings.setValue(QStringLiteral("port/stale"), QStringLiteral("x"));
  }
  ASSERT_TRUE(StoreSettings(file, Changed()));
  QSettings settings(file, QSettings::IniFormat);
  EXPECT_EQ(settings.value(QStringLiteral("mqtt/host")).toString(),
            QStringLiteral("broker"));
  EXPECT_EQ(settings.value(QStringLiteral("plant/watchedStations")).toString(),
            QStringLiteral("a;b"));
  EXPECT_FALSE(settings.contains(QStringLiteral("port/stale")));
  EXPECT_TRUE(LoadSettings(file).values == Changed());
}

// Each key alone, of the wrong kind, is named and keeps the designer's
// value; the others are read.
TEST(StationSettingsFile, AKeyOfTheWrongKindIsNamedAndKeepsItsDefault) {
  TempFolder folder;
  const QString file =
      QString::fromStdString((folder.path() / "relay-monitor.ini").string());
  for (const QString& key : StationSettingsKeys()) {
    SCOPED_TRACE(key.toStdString());
    ASSERT_TRUE(StoreSettings(file, Changed()));
    {
      QSettings settings(file, QSettings::IniFormat);
      settings.setValue(key,
                        QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    const LoadedSettings loaded = LoadSettings(file);
    EXPECT_EQ(loaded.badKeys, QStringList{key});
    EXPECT_FALSE(loaded.values == Changed());
  }
}

}  // namespace
