#include "logstore/io_error.h"

#include <cerrno>

#include "logstore/save_log_file.h"

namespace logstore {

std::string IoErrorMessage(int errnum) {
  switch (errnum) {
    // Every file here is created, so a missing name is a missing folder,
    // which the platform reports as an invalid name.
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    // A folder in the file's place is refused like a protected file.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return "File access denied";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "Disk full";
    default:
      return "I/O error " + std::to_string(errnum);
  }
}

void ThrowInOutError(int errnum) {
  throw EInOutError(IoErrorMessage(errnum), errnum);
}

}  // namespace logstore
