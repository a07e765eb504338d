/*
 * Gives a line edit an arrow action that drops a menu of ports below it. Open refills the same
 * menu from lister_ each time, so it shows the ports of that moment; a pick writes the entry's
 * field text, not its label, into the edit and gives it the focus.
 */
#include "app/port_list_menu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>

#include "station/qt_text.h"

PortListMenu::PortListMenu(QLineEdit* field, Lister lister, LanguageOf language)
    : QObject(field),
      field_(field),
      lister_(std::move(lister)),
      language_(std::move(language)),
      open_(new QAction(this)),
      menu_(new QMenu(field)) {
  open_->setObjectName(QStringLiteral("PortListAction"));
  menu_->setObjectName(QStringLiteral("PortListMenu"));
  open_->setIcon(field->style()->standardIcon(QStyle::SP_ArrowDown));
  open_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  // Alt+Down works only while the field itself has the focus, not in the whole window.
  open_->setShortcutContext(Qt::WidgetShortcut);
  field->addAction(open_, QLineEdit::TrailingPosition);
  connect(open_, &QAction::triggered, this, [this] { Open(); });
}

QMenu* PortListMenu::Open() {
  menu_->clear();
  const std::vector<station::PortEntry> entries = lister_();
  for (const station::PortEntry& e : entries) {
    // An "&" of an adapter's description is text, not a shortcut mark.
    QString label = QString::fromStdString(e.label);
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* pick = menu_->addAction(label);
    const QString text = QString::fromStdString(e.fieldText);
    // The text is captured by value, because the entries are gone by the time of a pick.
    connect(pick, &QAction::triggered, field_, [field = field_, text] {
      field->setText(text);
      field->setFocus();
    });
  }
  if (entries.empty()) {
    menu_->addAction(FromUtf8(i18n::NoPortsText[language_()]))
        ->setEnabled(false);
  }
  menu_->setMinimumWidth(field_->width());
  // popup returns at once, unlike exec, so the caller gets the menu while it is open.
  menu_->popup(field_->mapToGlobal(QPoint(0, field_->height())));
  return menu_;
}
