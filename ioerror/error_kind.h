// What a system error number means for a file the program writes, in the
// words a user knows: each platform reads its own numbers (errno on POSIX,
// GetLastError() on Windows).
#pragma once

namespace ioerror {

enum class ErrorKind {
  kOther,
  kReadOnly,       // the file system or the medium is read-only
  kMissingFolder,  // a folder of the path does not exist
  kAccessDenied,
  kDiskFull,
  kTooManyOpenFiles,
};

ErrorKind KindOf(int code);

}  // namespace ioerror
