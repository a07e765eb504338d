// Where a station service keeps its journal and, unless its configuration
// names a folder, its log files: the folders systemd made for it
// (StateDirectory=, LogsDirectory=), else the user's own.
#pragma once

#include <QString>
#include <filesystem>

namespace service {

// `instance` is the configuration file's name without ".ini".
std::filesystem::path ServiceJournalFolder(const QString& instance);
std::filesystem::path ServiceLogFolder(const QString& instance);

}  // namespace service
