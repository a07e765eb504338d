// Information for the operator that is not an error (a recovered journal):
// a modal information box titled with the application's name. Tests replace
// it so that nothing blocks.
#pragma once

#include <QString>
#include <functional>
#include <string>

using NoticeDisplay = std::function<void(const QString& message)>;

// Replaces the display (an empty one restores the box); returns the one it
// replaced.
NoticeDisplay SetNoticeDisplay(NoticeDisplay display);

// Shows `message` (UTF-8, full stop not yet added) through the display.
void ShowNotice(const std::string& message);
