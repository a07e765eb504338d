// The window's part of the remembered settings: what the controls hold, read
// back at start and written at every successful Start COM and at closing.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app/Unit1.h"

void TForm1::RestoreSettings() {
  if (options_.settingsFile.isEmpty() || options_.useDefaults) return;
  const LoadedSettings loaded = LoadSettings(options_.settingsFile);
  ShowSettings(loaded.values);  // the captions follow the language
  settingsProblem_ =
      SettingsProblemText(Language(), options_.settingsFile, loaded);
}

void TForm1::RememberSettings() {
  // A file that cannot be written costs the next start its settings, never
  // this run: nothing is shown.
  if (!options_.settingsFile.isEmpty())
    StoreSettings(options_.settingsFile, CurrentSettings());
}

void TForm1::PushSettings() { station_->SetSettings(CurrentSettings()); }
