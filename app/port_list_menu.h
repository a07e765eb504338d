// The list of ports under the port field: an arrow at the field's right end
// (or Alt+Down in the field) opens a menu of the ports that exist now; the
// entry picked becomes the field's text. Typing stays as it was.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "i18n/texts.h"
#include "station/port_choices.h"

class QAction;
class QLineEdit;
class QMenu;

class PortListMenu : public QObject {
  Q_OBJECT

 public:
  using Lister = station::PortLister;
  using LanguageOf = std::function<i18n::Language()>;

  PortListMenu(QLineEdit* field, Lister lister, LanguageOf language);

  QAction* OpenAction() const { return open_; }
  // Lists the ports anew and shows the menu under the field; returns it.
  QMenu* Open();

 private:
  QLineEdit* field_;
  Lister lister_;
  LanguageOf language_;
  QAction* open_;
  QMenu* menu_;
};
