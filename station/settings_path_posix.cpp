#include <QStandardPaths>

#include "station/station_settings.h"

// Where Qt's settings of the user scope go, found without a QSettings: its
// constructor opens the file, and a FIFO there would block the start.
QString UserSettingsFile() {
  return QStandardPaths::writableLocation(
             QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/relay-monitor/relay-monitor.ini");
}
