/*
 * Holds the one process-wide hook that the wrapped file calls consult before they run, and builds
 * missing folder chains.
 */
#include "logstore/file_calls.h"

#include <atomic>
#include <filesystem>
#include <system_error>

#include "ioerror/io_error.h"
#include "logstore/journal_file.h"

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

void CreateFolders(const std::filesystem::path& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return;
  const std::filesystem::path parent = path.parent_path();
  // Parents come first; the recursion ends at an existing folder, an empty parent or a root, its
  // own parent.
  if (!parent.empty() && parent != path) CreateFolders(parent);
  CreateFolder(path);
}

}  // namespace logstore
