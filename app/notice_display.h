// Information for the operator that is not an error (a recovered journal),
// through the window's notice display (WindowOptions::showNotice), by
// default a modal information box titled with the application's name.
#pragma once

#include <QString>
#include <functional>
#include <string>

// Shows a message as it is (its full stop added already).
using NoticeDisplay = std::function<void(const QString& message)>;

// The default display: a modal information box.
void ShowInformationBox(const QString& message);

// Shows `message` (UTF-8, full stop not yet added) through `display`.
void ShowNotice(const NoticeDisplay& display, const std::string& message);
