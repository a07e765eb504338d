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
#include "station/settings_schema.h"

// Every key of the window's groups, as LoadSettings reads and StoreSettings
// writes them ("relays/input1" ... "window/language"), from the schema.
QStringList StationSettingsKeys();

// The values the window opens with when nothing is remembered.
StationSettings DesignerSettings();

// The user's settings file: relay-monitor/relay-monitor.ini in the user's
// configuration folder ($XDG_CONFIG_HOME, or ~/.config, on Linux; the
// roaming application data on Windows). Found without opening it.
QString UserSettingsFile();
// Whether `file` may be opened by Qt's settings reader: a plain file of at
// most 1 MiB, never a FIFO (whose open would block), a device or a folder.
bool IsPlainSettingsFile(const QString& file);

struct LoadedSettings {
  StationSettings values;
  bool unreadable = false;   // the file is there but could not be read
  bool notSettings = false;  // binary, without a group, broken quoting
  QStringList badKeys;       // keys whose values were of the wrong kind
  // A plain file that was not used whole is put aside (a settings file
  // with values of the wrong kind: copied) under this name before a fresh
  // one can be written over it; empty when it could not be.
  QString keptAs;
  int keepFailed = 0;  // the system's error that kept it in place, if one
};

// Whether `bytes` can be what this program wrote: no binary bytes, every
// key under a [group], quotes that close.
bool LooksLikeSettings(const QByteArray& bytes);

// A missing file gives the designer's values and no complaint. The file is
// looked at before Qt's reader opens it: what is not a plain file of at
// most 1 MiB (a FIFO, a device, a folder) is never opened.
LoadedSettings LoadSettings(const QString& file);
// False when the file could not be written. Never writes over a file that
// is not a plain settings file.
bool StoreSettings(const QString& file, const StationSettings& settings);

// The one message for the operator about what could not be read, in
// `language`; empty when everything was read.
std::string SettingsProblemText(i18n::Language language, const QString& file,
                                const LoadedSettings& loaded);
