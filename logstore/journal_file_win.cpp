/*
 * Carries out the same operations as the POSIX implementation with Windows calls. BeforeFileCall
 * runs first, then the system call, and a failure is thrown with the number from GetLastError(),
 * so the numbers here are Windows error codes and not errno values. Expected outcomes, such as a
 * taken name or a lock held elsewhere, are returned as false. The HANDLE is kept as an integer in
 * JournalFile, which owns it, passes it on when moved and closes it without the hook or a report
 * when destroyed.
 */
#include <windows.h>

#include <utility>

#include "ioerror/io_error.h"
#include "logstore/file_calls.h"
#include "logstore/journal_file.h"

namespace logstore {

namespace {

HANDLE HandleOf(std::intptr_t handle) {
  // INVALID_HANDLE_VALUE is -1 as a pointer, so the -1 that IsOpen() tests for is the same "no
  // file" value on this platform.
  return reinterpret_cast<HANDLE>(handle);
}

// Call it directly after the failing call: another system call in between can overwrite the
// thread's last error.
ioerror::EInOutError LastError() {
  return ioerror::IoError(static_cast<int>(GetLastError()));
}

// Others may read, write and remove the file while it is open: a monitor
// that finds a journal must be able to open it to try its lock, and the
// one that recovers it removes it while it is open.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of following it. The null security
// attributes keep child processes from inheriting the handle, and with it the lock.
HANDLE Open(const std::filesystem::path& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                     nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                     nullptr);
}

// The volume serial number and the two halves of the file index identify a file. Both handles have
// to be open during the comparison; a query that fails counts as a different file.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{};
  BY_HANDLE_FILE_INFORMATION y{};
  return GetFileInformationByHandle(a, &x) &&
         GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

JournalFile::JournalFile(JournalFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) CloseHandle(HandleOf(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

JournalFile::~JournalFile() {
  if (IsOpen()) CloseHandle(HandleOf(handle_));
}

bool JournalFile::CreateNew(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kCreate);
  const HANDLE h = Open(path, CREATE_NEW);
  if (h == INVALID_HANDLE_VALUE) {
    // Read once, at once: both the test for a taken name and the exception need the error of the
    // open itself.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return false;
    }
    throw ioerror::IoError(static_cast<int>(error));
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

void JournalFile::OpenExisting(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kOpen);
  const HANDLE h = Open(path, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) throw LastError();
  handle_ = reinterpret_cast<std::intptr_t>(h);
  // Turns away pipes and consoles, which CreateFileW can open by name as well. Close() comes first
  // so that the refused handle is not left in this object.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    Close();
    throw ioerror::IoError(
        ERROR_ACCESS_DENIED);  // only a plain file can be a journal
  }
}

bool JournalFile::TryLock() {
  BeforeFileCall(FileCall::kLock);
  // The lock covers every byte the file can have; Windows ends it with the
  // handle or the process.
  OVERLAPPED at{};
  // The zeroed OVERLAPPED starts the range at offset 0, and the two MAXDWORD halves give its
  // length. Unlike flock, Windows enforces this lock: while it is held, reads and writes of the
  // file through another handle fail.
  if (LockFileEx(HandleOf(handle_),
                 LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                 MAXDWORD, MAXDWORD, &at)) {
    return true;
  }
  const DWORD error = GetLastError();
  // Either code means that another handle holds the lock, which is an answer and not a failure.
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return false;
  throw ioerror::IoError(static_cast<int>(error));
}

bool JournalFile::IsAt(const std::filesystem::path& path) const {
  // Access 0 is enough to ask for the file's identity and needs no right to read it.
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder of that name open too, so that it is compared and
  // found different.
  const HANDLE named = CreateFileW(
      path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(HandleOf(handle_), named);
  CloseHandle(named);
  return same;
}

void JournalFile::Write(const char* data, std::size_t size) {
  BeforeFileCall(FileCall::kWrite);
  while (size > 0) {
    // WriteFile takes a 32-bit count, so a round writes at most 1 GiB: 2.5 GiB go out as 1, 1 and
    // 0.5 GiB. A failure leaves the earlier rounds in the file.
    const DWORD chunk =
        static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
    DWORD written = 0;
    if (!WriteFile(HandleOf(handle_), data, chunk, &written, nullptr)) {
      throw LastError();
    }
    data += written;
    size -= written;
  }
}

std::size_t JournalFile::ReadAt(std::uint64_t offset, char* data,
                                std::size_t size) {
  BeforeFileCall(FileCall::kRead);
  OVERLAPPED at{};
  // The 64-bit offset travels in two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD chunk =
      static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
  DWORD got = 0;
  if (!ReadFile(HandleOf(handle_), data, chunk, &got, &at)) {
    // With an OVERLAPPED offset, a read starting at or past the end fails with this code; it
    // becomes the 0 that callers take as the end.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    throw LastError();
  }
  return got;
}

std::uint64_t JournalFile::Size() const {
  BeforeFileCall(FileCall::kSize);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(handle_), &size)) throw LastError();
  return static_cast<std::uint64_t>(size.QuadPart);
}

void JournalFile::Truncate() {
  BeforeFileCall(FileCall::kTruncate);
  LARGE_INTEGER zero{};
  // SetEndOfFile cuts at the current file position, so the move to the start has to come first.
  // The position then stays at 0 for the next write.
  if (!SetFilePointerEx(HandleOf(handle_), zero, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(HandleOf(handle_))) {
    throw LastError();
  }
}

void JournalFile::SyncData() {
  BeforeFileCall(FileCall::kSync);
  if (!FlushFileBuffers(HandleOf(handle_))) throw LastError();
}

// FlushFileBuffers already writes the file's metadata along with its data, so there is no lighter
// variant to tell apart; the hook sees one kSync for either call.
void JournalFile::Sync() { SyncData(); }

void JournalFile::Close() {
  BeforeFileCall(FileCall::kClose);
  // handle_ is cleared before the call, so the destructor does not close it again when CloseHandle
  // fails.
  const HANDLE h = HandleOf(std::exchange(handle_, -1));
  if (!CloseHandle(h)) throw LastError();
}

void SyncFolder(const std::filesystem::path& folder) {
  BeforeFileCall(FileCall::kSyncFolder);
  // NTFS writes a folder's entries with its own log; flushing the folder
  // handle, where the system allows it, asks for that log on disk.
  const HANDLE h =
      CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // A folder that may not be opened for writing is still synced by the
    // file's own flush on NTFS.
    if (GetLastError() == ERROR_ACCESS_DENIED) return;
    throw LastError();
  }
  const bool flushed = FlushFileBuffers(h) != 0;
  // Taken before CloseHandle can change it. It means something only when the flush failed, hence
  // the test of `flushed` first.
  const DWORD error = GetLastError();
  CloseHandle(h);
  // These two codes are taken as the system not allowing a flush of a folder handle, and the sync
  // counts as done.
  if (!flushed && error != ERROR_ACCESS_DENIED &&
      error != ERROR_INVALID_FUNCTION) {
    throw ioerror::IoError(static_cast<int>(error));
  }
}

void RenameFile(const std::filesystem::path& from,
                const std::filesystem::path& to) {
  BeforeFileCall(FileCall::kRename);
  // MOVEFILE_WRITE_THROUGH returns only once the move is on disk. Without
  // MOVEFILE_REPLACE_EXISTING a taken name is an error here, thrown like the others.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    throw LastError();
  }
}

bool TakeName(const std::filesystem::path& from,
              const std::filesystem::path& to) {
  BeforeFileCall(FileCall::kRename);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return false;
  }
  throw ioerror::IoError(static_cast<int>(error));
}

void ReplaceName(const std::filesystem::path& from,
                 const std::filesystem::path& to) {
  BeforeFileCall(FileCall::kRename);
  if (!MoveFileExW(from.c_str(), to.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw LastError();
  }
}

bool RemoveFile(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kRemove);
  if (DeleteFileW(path.c_str())) return true;
  const DWORD error = GetLastError();
  // Only a missing file gives false; a missing folder on the way has a code of its own and throws.
  if (error == ERROR_FILE_NOT_FOUND) return false;
  throw ioerror::IoError(static_cast<int>(error));
}

bool CreateFolder(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kCreateFolder);
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return false;
  throw ioerror::IoError(static_cast<int>(error));
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

}  // namespace logstore
