// An open file of the journal or of a recovered log, with the few system
// calls they need: exclusive create, a lock that other processes see, whole
// writes, reads, truncation and the syncs. One implementation per platform
// (journal_file_posix.cpp, journal_file_win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace logstore {

class JournalFile {
 public:
  JournalFile() = default;
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;
  JournalFile(JournalFile&& other) noexcept;
  JournalFile& operator=(JournalFile&& other) noexcept;
  ~JournalFile();  // closes, errors ignored

  // Opens `path` as a new file for reading and writing; false when a file of
  // that name exists. Throws EInOutError on any other failure.
  bool CreateNew(const std::filesystem::path& path);
  // Opens an existing file for reading and writing. Throws EInOutError.
  void OpenExisting(const std::filesystem::path& path);
  bool IsOpen() const { return handle_ != -1; }

  // Takes this file's exclusive lock without waiting: false when another
  // open file (in this or another process) holds it. The lock ends with the
  // file's closing or the process's end, however it ends.
  bool TryLock();
  // Whether `path` still names this open file (not removed, not replaced).
  bool IsAt(const std::filesystem::path& path) const;

  // Writes all bytes at the end of what this handle wrote last.
  void Write(const char* data, std::size_t size);
  // Reads up to `size` bytes at `offset`; 0 at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, char* data, std::size_t size);
  std::uint64_t Size() const;
  // Cuts the file to nothing; the next write goes to its start.
  void Truncate();
  // The data and the size on disk (fdatasync); Sync() adds the rest of the
  // file's metadata (fsync).
  void SyncData();
  void Sync();
  // Closes, reporting a failure (the file is closed all the same).
  void Close();

  // The system's handle (a descriptor on POSIX, a HANDLE on Windows).
  std::intptr_t Native() const { return handle_; }

 private:
  std::intptr_t handle_ = -1;
};

// Puts the folder's entries (a new or removed name) on disk; throws
// EInOutError.
void SyncFolder(const std::filesystem::path& folder);
// Gives `from` the name `to` in one step (the names are unique, so nothing
// is replaced); throws EInOutError.
void RenameFile(const std::filesystem::path& from,
                const std::filesystem::path& to);
// Gives `from` the name `to` unless a file has that name: never replaces
// one. False when `to` is taken; throws EInOutError on any other failure.
bool TakeName(const std::filesystem::path& from,
              const std::filesystem::path& to);
// Gives `from` the name `to` in one step, replacing a file of that name
// (our own records only, never a log file); throws EInOutError.
void ReplaceName(const std::filesystem::path& from,
                 const std::filesystem::path& to);
// Removes a file; false when there was none. Throws EInOutError.
bool RemoveFile(const std::filesystem::path& path);
// Creates one folder level; false when it was there. Throws EInOutError.
bool CreateFolder(const std::filesystem::path& path);
// Creates `path` and the folders above it that are missing; throws
// EInOutError with the reason the first missing one could not be made (a
// read-only disk, a denied access).
void CreateFolders(const std::filesystem::path& path);
// The running process's number, for names that must differ between
// monitors.
unsigned long ProcessId();

}  // namespace logstore
