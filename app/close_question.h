// The question asked when closing the window could not save the last lines:
// close without saving, or stay. The window asks it through its options
// (WindowOptions::askToClose); tests give one that answers at once.
#pragma once

#include <QString>
#include <functional>

#include "i18n/texts.h"

// Returns true to close without saving, false to stay.
using CloseQuestion =
    std::function<bool(const QString& question, i18n::Language language)>;

// The default: a message box that shows `question` as plain text, with Yes
// and No buttons in `language`; No is the default.
bool AskCloseWithoutSaving(const QString& question, i18n::Language language);
