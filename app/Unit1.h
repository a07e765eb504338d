// The main window: the view and the controls of one monitoring station.
// Its handlers forward to the station; what the station tells (lines, the
// run's state, failures, the states) it shows. It decides no save and no
// state.
#pragma once

#include <QStringList>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/error_display.h"
#include "app/form1_controls.h"
#include "app/port_list_menu.h"
#include "app/window_options.h"
#include "station/port_open_detail.h"
#include "station/station.h"

class QButtonGroup;
class QCheckBox;
class QCloseEvent;
class QShowEvent;
class QGroupBox;
class QLabel;
class SaveNote;
class WindowBrokerLink;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStyle;
class QTimer;
class LogView;
class StatesDisplay;

class OperatorNotifier;

class TForm1 : public QWidget, public Form1Controls {
  Q_OBJECT

 public:
  explicit TForm1(WindowOptions options = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Handlers; each runs through the error display's guard when wired.
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void Timer1Timer();
  void Comm321ReceiveData(const std::uint8_t* buffer, std::size_t length);
  // Start COM at launch: a port not there yet is waited for, as a lost line.
  void StartAtLaunch();
  bool WaitingForLine() const { return station_->WaitingForLine(); }
  // The settings the controls hold, as they are remembered.
  StationSettings CurrentSettings() const { return SettingsShown(); }
  // The station's close. Returns false when a save failed and the operator
  // chose to stay: the window stays open and a run goes on.
  bool FormClose();

  int Button4Tag() const { return button4Tag_; }
  i18n::Language Language() const { return LanguageChosen(); }
  bool HasUnsavedLines() const { return station_->HasUnsavedLines(); }
  const std::filesystem::path& LogDirectory() const {
    return options_.logDirectory;
  }
  // The station this window shows: its serial component (Comm321), its
  // auto-save timer (Timer1), its journal.
  station::Station& Station() { return *station_; }
  // The lamps and the timeline window.
  StatesDisplay* States() const { return states_; }
  OperatorNotifier* Notifier() const { return notifier_; }
  // At start: the journals of earlier runs that ended without saving go to
  // the log folder; the operator is told in a box and a notification.
  void RecoverEarlierRuns();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void WireEvents();
  void WireStation();
  void RestoreSettings();
  void RememberSettings();
  void PushSettings();  // the controls' settings to the station
  // The settings on disk soon after they change, at most once a second: a
  // crash keeps what the operator chose.
  void ScheduleSettingsWrite();
  void ShowRunState(station::RunState from, station::RunState to);
  QString Prompt(i18n::Language language) const;  // Label1 for the run state
  void ApplyLanguage(i18n::Language language);
  // The one place that asks whether to close with lines unsaved.
  bool AskToCloseUnsaved(const std::string& reason);
  // Through this window's error display; a port that does not open adds
  // the second line of its box.
  template <typename Handler>
  void RunGuarded(Handler&& handler) {
    ::RunGuarded(options_.showError, [&] {
      try {
        handler();
      } catch (const std::exception& e) {
        const std::string detail = station::PortOpenDetail(e, Language());
        if (detail.empty() || !options_.showErrorWithDetail) throw;
        ShowErrorWithDetail(e.what(), detail);
      }
    });
  }
  void ShowErrorWithDetail(const std::string& message,
                           const std::string& detail);
  void ShowError(const std::string& message) {
    ::ShowError(options_.showError, message);
  }

  WindowOptions options_;
  station::Station* station_;
  int button4Tag_ = 0;
  bool shown_ = false;
  bool runShown_ = false;                   // the lamps show a run
  std::string settingsProblem_;             // shown once the window is
  std::optional<StationSettings> written_;  // the settings last written
  StatesDisplay* states_ = nullptr;
  OperatorNotifier* notifier_ = nullptr;
  SaveNote* LabelSaved = nullptr;       // what the last save wrote, and when
  WindowBrokerLink* broker_ = nullptr;  // the station to the plant's broker
  QTimer* settingsWrite_ = nullptr;     // null until the window is made
};
