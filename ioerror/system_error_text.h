// The kind of failure a system error number stands for, as the runtime
// names it. Each platform reads its own numbers: errno on POSIX,
// GetLastError() on Windows.
#pragma once

namespace ioerror {

// "File access denied", "Disk full", ...; null for a number without a name
// of its own (shown as "I/O error <number>").
const char* SystemErrorText(int code);

}  // namespace ioerror
