/*
 * Sorts errno values into the kinds ReasonText has words for; a number not listed becomes kOther.
 */
#include <errno.h>

#include "ioerror/error_kind.h"

namespace ioerror {

ErrorKind KindOf(int code) {
  switch (code) {
    case EROFS:
      return ErrorKind::kReadOnly;
    // While a file is being created, this points at the folder part of its path.
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::kMissingFolder;
    case EACCES:
    case EPERM:
      return ErrorKind::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return ErrorKind::kDiskFull;
    case EMFILE:
    case ENFILE:
      return ErrorKind::kTooManyOpenFiles;
  }
  return ErrorKind::kOther;
}

}  // namespace ioerror
