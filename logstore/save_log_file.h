// Writes the log to a new dated file in the log folder.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "logstore/log_lines.h"

namespace logstore {

// The input-output error of a failed save: "File access denied", "Disk full",
// "I/O error %d", ... `code` is the system's error number.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int code)
      : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The file name (without folder) of a save whose one clock reading gave
// `dateText` and `timeText`.
std::string LogFileName(std::string_view dateText, std::string_view timeText);

// Makes `logDirectory` the current directory (creating it when missing),
// then writes every line of `lines`, each ended by CR LF, to a new file named
// after the clock reading. Never replaces an existing file. Returns the path
// written; throws EInOutError.
std::filesystem::path SaveLogFile(const std::filesystem::path& logDirectory,
                                  std::string_view dateText,
                                  std::string_view timeText,
                                  const LogLines& lines);

}  // namespace logstore
