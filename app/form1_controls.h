// The window's controls as the designer laid them out: their names,
// places, sizes, first captions and tab order. The window is their owner;
// what they do is the window's.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "app/port_list_menu.h"
#include "i18n/texts.h"
#include "station/settings_schema.h"

class QButtonGroup;
class QCheckBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStyle;
class QWidget;
class LogView;

struct Form1Controls {
  QLabel* Label1;
  QPushButton* Button1;
  QPushButton* Button2;
  LogView* Memo1;
  QLabel* Label2;
  std::array<QLabel*, i18n::kInputCount> RelayLabels;    // Label3..10, 16..23
  std::array<QLineEdit*, i18n::kInputCount> RelayEdits;  // Edit1..8, 13..20
  QPushButton* Button3;
  QGroupBox* GroupBox1;
  QLabel* Label11;
  QLineEdit* Edit9;
  QLabel* Label12;
  QLineEdit* Edit10;
  QLabel* Label13;
  QLineEdit* Edit11;
  QLabel* Label14;
  QLineEdit* Edit12;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;    // reconnect: a run waits for a lost line
  PortListMenu* PortList;  // the list of ports under Edit9
  QGroupBox* RadioGroup1;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  LogView* Memo2;
  QPushButton* Button4;

  QButtonGroup* languageGroup = nullptr;  // RadioButton1..3, exclusive
  std::unique_ptr<QStyle> frameStyle;     // the two frames' caption style

  Form1Controls();
  ~Form1Controls();

  // The language whose button is selected.
  i18n::Language LanguageChosen() const;
  // Only the selected language button takes the focus from Tab.
  void UpdateLanguageTabStops();
  // Each language button as wide as its caption, none over the next one's
  // circle, all inside RadioGroup1 (it grows to the left when they need
  // it); the designer's places where the captions fit. Runs again when the
  // window's font changes.
  void FitLanguageButtons();
  // The designer's captions in `language`; Label1, the run's prompt, is
  // the window's.
  void ShowCaptions(i18n::Language language);
  // The settings the controls hold, as they are remembered; and the
  // controls set to `settings` (selecting a language button runs its
  // handler).
  StationSettings SettingsShown() const;
  void ShowSettings(const StationSettings& settings);
};

// Creates the controls on `form`; the port list offers `portLister`'s
// ports, its texts in `language`.
void CreateForm1Controls(QWidget* form, Form1Controls& controls,
                         station::PortLister portLister,
                         std::function<i18n::Language()> language);

// "MS Sans Serif" 8 pt where installed, else the system's UI font at 8 pt.
QFont Form1Font();
