// Where the journals of the log lines live: the user's state folder, never
// the log folder.
#pragma once

#include <filesystem>

// $XDG_STATE_HOME/relay-monitor (when set to an absolute path), else
// ~/.local/state/relay-monitor; %LOCALAPPDATA%\relay-monitor on Windows.
std::filesystem::path JournalFolder();
