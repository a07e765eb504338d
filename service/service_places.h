// Where a station service keeps its journal, its serial trace and, unless
// its configuration names a folder, its log files: on Linux the folders
// systemd made for it (StateDirectory=, LogsDirectory=), else the user's
// own; on Windows a folder of the machine's program data for each station.
#pragma once

#include <QString>
#include <filesystem>

namespace service {

// `instance` is the configuration file's name without ".ini".
std::filesystem::path ServiceJournalFolder(const QString& instance);
std::filesystem::path ServiceLogFolder(const QString& instance);
// Where the serial trace `temp` goes; empty: into the log folder.
std::filesystem::path ServiceTraceFolder(const QString& instance);

}  // namespace service
