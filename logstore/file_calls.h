// Every call a save, the journal or a recovery makes to the file system
// passes here first, so that a test can stop or fail the program at any one
// of them: the order of the calls is what keeps each line in exactly one
// log file, whatever instant the program dies.
#pragma once

namespace logstore {

enum class FileCall {
  kCreate,
  kOpen,
  kLock,
  kWrite,
  kRead,
  kSize,
  kTruncate,
  kSync,
  kSyncFolder,
  kClose,
  kRename,
  kLink,
  kRemove,
  kCreateFolder,
};

// Called before each file call, on the thread that makes it; a nonzero
// result makes the call fail with that system error number without being
// made. Null (the default): every call goes ahead.
using FileCallHook = int (*)(FileCall call);
void SetFileCallHook(FileCallHook hook);

// Calls the hook; throws ioerror::EInOutError for a number it gives.
void BeforeFileCall(FileCall call);

}  // namespace logstore
