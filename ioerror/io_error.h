// The input-output error of a failed file operation, shared by the log store
// and the serial component's trace file.
#pragma once

#include <stdexcept>
#include <string>

namespace ioerror {

// A failed create, write or close: "File access denied", "Disk full",
// "I/O error %d", ... `code` is the system's error number.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int code)
      : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// The error for the system's error number (errno; GetLastError on Windows).
EInOutError IoError(int code);

}  // namespace ioerror
