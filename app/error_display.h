// Every handler of the window runs through RunGuarded: an exception ends the
// handler at the failing step and its message goes to the window's error
// display (WindowOptions::showError), by default a modal critical box titled
// with the application's name. No exception ever crosses Qt's event loop.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

// The message as shown: a full stop is added when its last character sorts
// after "." (a message ending in "." or in a blank is shown unchanged).
std::string WithFullStop(std::string message);

// Shows a message as it is (its full stop added already).
using ErrorDisplay = std::function<void(const QString& message)>;

// The default display: a modal critical box, plain text, titled with the
// application's name.
void ShowCriticalBox(const QString& message);

// A message and a second line of our own under it.
using ErrorDetailDisplay =
    std::function<void(const QString& message, const QString& detail)>;
// The same box with the detail as its second line.
void ShowCriticalBoxWithDetail(const QString& message, const QString& detail);

// Shows `message` (UTF-8, full stop not yet added) through `display`.
void ShowError(const ErrorDisplay& display, const std::string& message);

template <typename Handler>
void RunGuarded(const ErrorDisplay& display, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(display, e.what());
  } catch (...) {
    ShowError(display, "Unknown error");
  }
}
