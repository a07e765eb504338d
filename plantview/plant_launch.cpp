#include "plantview/plant_launch.h"

#include <QApplication>
#include <QSettings>

#include "plantview/plant_window.h"
#include "station/settings_schema.h"
#include "station/station_settings.h"

int RunPlantView(const QString& settingsFile) {
  PlantOptions options;
  options.settingsFile = settingsFile;
  PlantWindow window(options);
  // The plant view's own language once chosen there, else the window's.
  i18n::Language language = LoadSettings(settingsFile).values.language;
  if (IsPlainSettingsFile(settingsFile)) {
    const QSettings settings(settingsFile, QSettings::IniFormat);
    if (const auto own = settings_schema::LanguageOfCode(
            settings.value(settings_schema::kPlantLanguageKey).toString())) {
      language = *own;
    }
  }
  window.SetLanguage(language);
  window.Start();  // a broker that cannot be used is said in the window
  window.show();
  return QApplication::exec();
}
