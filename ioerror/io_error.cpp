#include "ioerror/io_error.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#endif

namespace ioerror {

// The system's error as the runtime names it.
EInOutError IoError(int code) {
#ifdef _WIN32
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return EInOutError("File not found", code);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return EInOutError("Invalid filename", code);
    case ERROR_TOO_MANY_OPEN_FILES:
      return EInOutError("Too many open files", code);
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EInOutError("File access denied", code);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return EInOutError("Disk full", code);
  }
#else
  switch (code) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return EInOutError("Invalid filename", code);
    case EMFILE:
    case ENFILE:
      return EInOutError("Too many open files", code);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:  // a folder in the file's place, as Windows refuses it
      return EInOutError("File access denied", code);
    case ENOSPC:
    case EDQUOT:
      return EInOutError("Disk full", code);
  }
#endif
  char text[32];
  std::snprintf(text, sizeof text, "I/O error %d", code);
  return EInOutError(text, code);
}

}  // namespace ioerror
