// Every handler of the window runs through RunGuarded: an exception ends the
// handler at the failing step and its message goes to the error display, a
// modal critical box titled with the application's name. No exception ever
// crosses Qt's event loop.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

// The message as shown: a full stop is added when its last character sorts
// after "." (a message ending in "." or in a blank is shown unchanged).
std::string WithFullStop(std::string message);

using ErrorDisplay = std::function<void(const QString& message)>;

// Replaces the display (tests install one that records and never blocks).
// Returns the one it replaced.
ErrorDisplay SetErrorDisplay(ErrorDisplay display);

// Shows `message` (UTF-8, full stop not yet added) through the display.
void ShowError(const std::string& message);

template <typename Handler>
void RunGuarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unknown error");
  }
}
