// A new file in the log folder that appears under its name complete and on
// disk, or not at all. The steps, each synced before the next:
//   1. the bytes go into a new, locked file under a hidden temporary name;
//   2. the file is synced: its data and size are on disk;
//   3. with a commit mark: the folder is synced (the temporary name is on
//      disk) and the mark is recorded (commit_mark.h);
//   4. the file takes its name, or the first free copy of it, in one step
//      that never replaces a file;
//   5. the folder is synced: the name is on disk.
// A failure removes the temporary file and throws; only when a recorded mark
// cannot be taken back does the file stay, for the next start to finish.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "logstore/commit_mark.h"
#include "logstore/new_file.h"

namespace logstore {

// ".saving-<process>-<16 hex digits>.tmp": no log file's name.
bool IsSaveTemporaryName(std::string_view fileName);

// `name` ("x.txt") as its copy `copy` ("x-2.txt"); `name` itself for 1.
std::string CopyName(std::string_view name, int copy);

// Gives `temporary` the name `name` in `folder`, or the first of its copies
// that is free; returns the path it took. Throws ioerror::EInOutError.
std::filesystem::path ClaimFreeName(const std::filesystem::path& temporary,
                                    const std::filesystem::path& folder,
                                    std::string_view name);

// Writes a file by the steps above into `folder` (an absolute path that
// exists), its bytes written by `fill`; returns its path.
std::filesystem::path WriteLogFile(const std::filesystem::path& folder,
                                   std::string_view name,
                                   const std::function<void(NewFile&)>& fill,
                                   const CommitMark& mark);

}  // namespace logstore
