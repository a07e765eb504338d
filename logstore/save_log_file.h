// Writes the log to a new dated file in the log folder.
#pragma once

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ioerror/io_error.h"
#include "logstore/commit_mark.h"
#include "logstore/log_lines.h"

namespace logstore {

// The file name (without folder) of a save at one clock reading: `dateText`
// (the short date, each character a file name cannot hold replaced by "-"),
// then the hour (00-23), minute and second of `moment`, two digits each:
// "21.01.2010.14.05.09.txt". `copy` 2, 3, ... gives "...09-2.txt", used when
// the plain name is taken.
std::string LogFileName(std::string_view dateText, const std::tm& moment,
                        int copy = 1);

// Makes `logDirectory` the current directory (creating it when missing),
// then writes every line of `lines`, each ended by CR LF, to a new file in
// `logDirectory` named after the clock reading, by the steps of
// atomic_save.h: the file appears complete under its name or not at all,
// and never replaces an existing file. `mark` (Journal::MarkForSave) tells
// the journal of the save before the file takes its name. Returns once the
// file's data and its name are on disk, with the path written; throws
// ioerror::EInOutError (a failed sync too) and leaves no file then.
std::filesystem::path SaveLogFile(const std::filesystem::path& logDirectory,
                                  std::string_view dateText,
                                  const std::tm& moment, const LogLines& lines,
                                  const CommitMark& mark = {});

}  // namespace logstore
