/*
 * Names Windows error numbers for IoError, which writes "I/O error <number>" when the result is
 * null.
 */
#include <windows.h>

#include "ioerror/system_error_text.h"

namespace ioerror {

const char* SystemErrorText(int code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return "File not found";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return "Invalid filename";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "Too many open files";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    // Another process holding the file open or locking part of it counts as denied access too.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "File access denied";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "Disk full";
  }
  return nullptr;
}

}  // namespace ioerror
