// The window's part of the remembered settings: what the controls hold, read
// back at start and written within a second of a change, at every
// successful Start COM and at closing, when they differ from what this
// window wrote last.
#include <QTimer>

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
  const StationSettings shown = CurrentSettings();
  if (options_.settingsFile.isEmpty() || written_ == shown) return;
  if (StoreSettings(options_.settingsFile, shown)) written_ = shown;
}

void TForm1::PushSettings() {
  station_->SetSettings(CurrentSettings());
  ScheduleSettingsWrite();
}

void TForm1::ScheduleSettingsWrite() {
  if (settingsWrite_ == nullptr) {  // the window is being made
    return;
  }
  if (!settingsWrite_->isActive()) settingsWrite_->start();
}
