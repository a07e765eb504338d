#include <errno.h>

#include "ioerror/system_error_text.h"

namespace ioerror {

const char* SystemErrorText(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:  // a folder in the file's place, as Windows refuses it
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
      return "Disk full";
  }
  return nullptr;
}

}  // namespace ioerror
