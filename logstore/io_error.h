// The platform's input-output error texts for a system error number, shared
// by every part that creates or writes a file (the log saver, the serial
// component's trace file).
#pragma once

#include <string>

namespace logstore {

// "File not found", "Invalid filename", "Too many open files",
// "File access denied", "Disk full", or "I/O error %d" with `errnum`.
std::string IoErrorMessage(int errnum);

// Throws EInOutError (logstore/save_log_file.h) with IoErrorMessage(errnum).
[[noreturn]] void ThrowInOutError(int errnum);

}  // namespace logstore
