// The question before an operator's decision on alarms: the operator's
// name (remembered from the last one), a note, and for a shelving how many
// minutes it lasts. Every text in the view's language.
#pragma once

#include <QString>
#include <optional>

#include "i18n/texts.h"
#include "mqtt/payloads.h"

class QWidget;

struct DecisionAnswer {
  QString who;
  QString note;
  int minutes = 0;  // a shelving's length
};

// Asks in a modal dialog over `parent`; none when cancelled. The name is
// required.
std::optional<DecisionAnswer> AskDecision(QWidget* parent,
                                          mqtt::AlarmDecision::Kind kind,
                                          const QString& rememberedWho,
                                          i18n::Language language);
