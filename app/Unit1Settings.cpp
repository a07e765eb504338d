// The window's part of the remembered settings: what the controls hold, read
// back at start and written at every successful Start COM and at closing.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app/Unit1.h"

StationSettings TForm1::CurrentSettings() const {
  StationSettings s;
  for (int i = 0; i < i18n::kInputCount; ++i)
    s.relayNames[i] = RelayEdits[i]->text();
  s.port = Edit9->text();
  s.speed = Edit10->text();
  s.dataBits = Edit11->text();
  s.autoSavePeriod = Edit12->text();
  s.clearAfterSave = CheckBox1->isChecked();
  s.reconnect = CheckBox2->isChecked();
  s.language = Language();
  return s;
}

void TForm1::ApplySettings(const StationSettings& s) {
  for (int i = 0; i < i18n::kInputCount; ++i)
    RelayEdits[i]->setText(s.relayNames[i]);
  Edit9->setText(s.port);
  Edit10->setText(s.speed);
  Edit11->setText(s.dataBits);
  Edit12->setText(s.autoSavePeriod);
  CheckBox1->setChecked(s.clearAfterSave);
  CheckBox2->setChecked(s.reconnect);
  // Selecting the button runs its handler: the captions follow.
  QRadioButton* const buttons[] = {RadioButton1, RadioButton2, RadioButton3};
  buttons[s.language]->setChecked(true);
}

void TForm1::RestoreSettings() {
  if (options_.settingsFile.isEmpty() || options_.useDefaults) return;
  const LoadedSettings loaded = LoadSettings(options_.settingsFile);
  ApplySettings(loaded.values);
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
