#include "plantview/plant_launch.h"

#include <QApplication>

#include "plantview/plant_window.h"
#include "station/station_settings.h"

int RunPlantView(const QString& settingsFile) {
  PlantOptions options;
  options.settingsFile = settingsFile;
  PlantWindow window(options);
  window.SetLanguage(LoadSettings(settingsFile).values.language);
  window.Start();  // a broker that cannot be used is said in the window
  window.show();
  return QApplication::exec();
}
