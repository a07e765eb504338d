// The question asked when closing the window could not save the last lines:
// close without saving, or stay. Tests replace it so that nothing blocks.
#pragma once

#include <QString>
#include <functional>

#include "i18n/texts.h"

// Returns true to close without saving, false to stay.
using CloseQuestion = std::function<bool(const QString& question)>;

// Replaces the question (an empty one restores the message box); returns
// the one it replaced (empty for the message box).
CloseQuestion SetCloseQuestion(CloseQuestion question);

// Asks `question` (shown as plain text) with Yes and No buttons in
// `language`; No is the default.
bool AskCloseWithoutSaving(const QString& question, i18n::Language language);
