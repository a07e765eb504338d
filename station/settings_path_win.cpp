#include <QSettings>

#include "station/station_settings.h"

// Qt's own answer: a file system of Windows has no FIFO in that place.
QString UserSettingsFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope,
                   QStringLiteral("relay-monitor"),
                   QStringLiteral("relay-monitor"))
      .fileName();
}
