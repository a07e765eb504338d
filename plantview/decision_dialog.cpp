/*
 * Builds a small modal form for one decision, runs it, and hands back what was typed, or nothing
 * if it was dismissed. The widgets are children of a dialog on the stack, so they go when the
 * function returns and their values are copied into the answer first. The kind of decision chooses
 * the title and whether the minutes are asked for.
 */
#include "plantview/decision_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "i18n/plant_texts.h"
#include "station/qt_text.h"

namespace {

// Texts longer than this are cut by every reader of the decision.
constexpr int kLongestText = 256;

// The result indexes PlantDecisionTitles, whose order has to match. Unshelving and returning to
// service share the last title.
int TitleIndex(mqtt::AlarmDecision::Kind kind) {
  switch (kind) {
    case mqtt::AlarmDecision::Kind::kAcknowledged:
      return 0;
    case mqtt::AlarmDecision::Kind::kShelved:
      return 1;
    case mqtt::AlarmDecision::Kind::kOutOfService:
      return 2;
    case mqtt::AlarmDecision::Kind::kUnshelved:
    case mqtt::AlarmDecision::Kind::kInService:
      break;
  }
  return 3;
}

}  // namespace

std::optional<DecisionAnswer> AskDecision(QWidget* parent,
                                          mqtt::AlarmDecision::Kind kind,
                                          const QString& rememberedWho,
                                          i18n::Language language) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("PlantDecision"));
  dialog.setWindowTitle(
      FromUtf8(i18n::PlantDecisionTitles[TitleIndex(kind)][language]));
  auto* who = new QLineEdit(rememberedWho, &dialog);
  who->setObjectName(QStringLiteral("PlantDecisionWho"));
  // This also cuts a remembered name that is too long, since setMaxLength truncates text already
  // in the field.
  who->setMaxLength(kLongestText);
  auto* note = new QLineEdit(&dialog);
  note->setObjectName(QStringLiteral("PlantDecisionNote"));
  note->setMaxLength(kLongestText);
  auto* minutes = new QSpinBox(&dialog);
  minutes->setObjectName(QStringLiteral("PlantDecisionMinutes"));
  // From one minute to a week, 10080 minutes.
  minutes->setRange(1, 7 * 24 * 60);
  minutes->setValue(60);

  auto* form = new QFormLayout;
  form->addRow(FromUtf8(i18n::PlantDecisionWho[language]), who);
  form->addRow(FromUtf8(i18n::PlantDecisionNote[language]), note);
  const bool shelving = kind == mqtt::AlarmDecision::Kind::kShelved;
  if (shelving) {
    form->addRow(FromUtf8(i18n::PlantDecisionMinutes[language]), minutes);
  } else {
    // The spin box exists for each kind as a child of the dialog; outside the layout it would show
    // up in the dialog's corner unless hidden.
    minutes->hide();
  }
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(
      FromUtf8(i18n::PlantDecisionOk[language]), QDialogButtonBox::AcceptRole);
  buttons->addButton(FromUtf8(i18n::PlantDecisionCancel[language]),
                     QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog,
                   &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog,
                   &QDialog::reject);
  // A decision is made by someone: no name, no decision.
  const auto named = [who, ok] {
    ok->setEnabled(!who->text().trimmed().isEmpty());
  };
  QObject::connect(who, &QLineEdit::textChanged, &dialog, named);
  // textChanged reports only later edits, so the first state is set by hand: without a remembered
  // name, OK starts disabled.
  named();
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // With the name already filled in, typing can start at the note.
  if (!rememberedWho.isEmpty()) note->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Other kinds get 0 here, not the 60 that the hidden spin box still holds.
  return DecisionAnswer{who->text().trimmed(), note->text(),
                        shelving ? minutes->value() : 0};
}
