#include "logstore/file_calls.h"

#include <atomic>

#include "ioerror/io_error.h"

namespace logstore {

namespace {
std::atomic<FileCallHook> hook{nullptr};
}  // namespace

void SetFileCallHook(FileCallHook h) { hook.store(h); }

void BeforeFileCall(FileCall call) {
  const FileCallHook h = hook.load(std::memory_order_relaxed);
  if (!h) return;
  if (const int code = h(call)) throw ioerror::IoError(code);
}

}  // namespace logstore
