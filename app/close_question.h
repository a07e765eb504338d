// The question asked when closing the window could not save the last lines:
// close without saving, or stay. Tests replace it so that nothing blocks.
#pragma once

#include <QString>
#include <functional>

// Returns true to close without saving, false to stay.
using CloseQuestion = std::function<bool(const QString& question)>;

// Replaces the question (an empty one restores the message box); returns
// the one it replaced.
CloseQuestion SetCloseQuestion(CloseQuestion question);

bool AskCloseWithoutSaving(const QString& question);
