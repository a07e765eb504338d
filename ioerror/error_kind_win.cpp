/*
 * Sorts Windows error numbers into the shared kinds; kOther takes the rest, for example
 * ERROR_SHARING_VIOLATION, which SystemErrorText still names as "File access denied".
 */
#include <windows.h>

#include "ioerror/error_kind.h"

namespace ioerror {

ErrorKind KindOf(int code) {
  switch (code) {
    case ERROR_WRITE_PROTECT:
      return ErrorKind::kReadOnly;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return ErrorKind::kMissingFolder;
    case ERROR_ACCESS_DENIED:
      return ErrorKind::kAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ErrorKind::kDiskFull;
    case ERROR_TOO_MANY_OPEN_FILES:
      return ErrorKind::kTooManyOpenFiles;
  }
  return ErrorKind::kOther;
}

}  // namespace ioerror
