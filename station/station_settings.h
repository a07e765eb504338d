// The window's settings as remembered from one start to the next: an INI
// file (QSettings' INI format on every system), read once at start and
// written at every successful Start COM and when the window closes. Whatever
// the file holds, reading it gives a full set of values: a key that is
// missing, or whose value is of the wrong kind, keeps the designer's value.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "i18n/texts.h"

struct StationSettings {
  std::array<QString, i18n::kInputCount> relayNames;
  QString port;                // Edit9
  QString speed;               // Edit10
  QString dataBits;            // Edit11
  QString autoSavePeriod;      // Edit12
  bool clearAfterSave = true;  // CheckBox1
  bool reconnect = true;       // CheckBox2
  i18n::Language language = i18n::lgLatvian;

  bool operator==(const StationSettings&) const = default;
};

// Every key of the file, as LoadSettings reads and StoreSettings writes
// them ("relays/input1" ... "window/language"), from the one table.
QStringList StationSettingsKeys();

// The values the window opens with when nothing is remembered.
StationSettings DesignerSettings();

// The user's settings file: relay-monitor/relay-monitor.ini in the user's
// configuration folder ($XDG_CONFIG_HOME, or ~/.config, on Linux).
QString UserSettingsFile();

struct LoadedSettings {
  StationSettings values;
  bool unreadable = false;  // the file is there but could not be read
  QStringList badKeys;      // keys whose values were of the wrong kind
};

// A missing file gives the designer's values and no complaint.
LoadedSettings LoadSettings(const QString& file);
// False when the file could not be written.
bool StoreSettings(const QString& file, const StationSettings& settings);

// The one message for the operator about what could not be read, in
// `language`; empty when everything was read.
std::string SettingsProblemText(i18n::Language language, const QString& file,
                                const LoadedSettings& loaded);
