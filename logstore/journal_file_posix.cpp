/*
 * Carries out the journal's file and folder operations with POSIX calls. An operation passes
 * BeforeFileCall first, so a test can fail it before the system sees it, then turns a failing
 * errno into an ioerror exception; outcomes a caller has to tell apart, such as a taken name, a
 * held lock or a missing file, come back as false instead. A JournalFile owns one descriptor, with
 * -1 for none: a move hands it over, Close() reports a failure, and the destructor closes without
 * the hook and without reporting.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "ioerror/io_error.h"
#include "logstore/file_calls.h"
#include "logstore/journal_file.h"

namespace logstore {

namespace {

int DescriptorOf(std::intptr_t handle) { return static_cast<int>(handle); }

int OpenRetrying(const std::filesystem::path& path, int flags) {
  int fd;
  do {
    // O_CLOEXEC matters for the lock too: a program started from this one would otherwise inherit
    // the descriptor and keep the flock held after this process closed it. The mode 0666 counts
    // only for a file being created and is narrowed by the umask.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

JournalFile::JournalFile(JournalFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

JournalFile& JournalFile::operator=(JournalFile&& other) noexcept {
  // A move onto itself must do nothing, or the file would be closed and its dead descriptor kept.
  if (this != &other) {
    if (IsOpen()) ::close(DescriptorOf(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

JournalFile::~JournalFile() {
  if (IsOpen()) ::close(DescriptorOf(handle_));
}

bool JournalFile::CreateNew(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kCreate);
  const int fd = OpenRetrying(path, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw ioerror::IoError(errno);
  }
  handle_ = fd;
  return true;
}

// Call it on an object without an open file: handle_ is overwritten, not closed first.
void JournalFile::OpenExisting(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kOpen);
  // O_NOFOLLOW: a link of that name is nobody's journal.
  const int fd = OpenRetrying(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) throw ioerror::IoError(errno);
  handle_ = fd;
  struct stat st {};
  // handle_ is set before this check so that Close() can release a descriptor that turns out not
  // to be a plain file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    throw ioerror::IoError(EISDIR);  // only a plain file can be a journal
  }
}

bool JournalFile::TryLock() {
  BeforeFileCall(FileCall::kLock);
  // flock: the lock belongs to this open file, and ends with it or with the
  // process, however the process ends.
  int result;
  do {
    result = ::flock(DescriptorOf(handle_), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  throw ioerror::IoError(errno);
}

// Device and inode together identify a file, whatever its name. lstat looks at the name itself, so
// a symbolic link put in the file's place does not match even when it points to this file. A name
// that is gone, or cannot be examined, gives false.
bool JournalFile::IsAt(const std::filesystem::path& path) const {
  struct stat open {};
  struct stat named {};
  if (::fstat(DescriptorOf(handle_), &open) != 0) return false;
  if (::lstat(path.c_str(), &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// write() may take fewer bytes than asked: with 10 bytes to write and 4 taken, the next round
// starts at data + 4 with size 6. When a later round fails, the bytes of the earlier ones stay in
// the file.
void JournalFile::Write(const char* data, std::size_t size) {
  BeforeFileCall(FileCall::kWrite);
  while (size > 0) {
    const ssize_t written = ::write(DescriptorOf(handle_), data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw ioerror::IoError(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

std::size_t JournalFile::ReadAt(std::uint64_t offset, char* data,
                                std::size_t size) {
  BeforeFileCall(FileCall::kRead);
  for (;;) {
    // pread leaves the descriptor's write position alone, so reading does not move where the next
    // Write() goes. It may return less than `size` before the end; only 0 means the end.
    const ssize_t got =
        ::pread(DescriptorOf(handle_), data, size, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw ioerror::IoError(errno);
  }
}

std::uint64_t JournalFile::Size() const {
  BeforeFileCall(FileCall::kSize);
  struct stat st {};
  if (::fstat(DescriptorOf(handle_), &st) != 0) throw ioerror::IoError(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void JournalFile::Truncate() {
  BeforeFileCall(FileCall::kTruncate);
  if (::ftruncate(DescriptorOf(handle_), 0) != 0) throw ioerror::IoError(errno);
  // ftruncate does not move the write position. After 100 written bytes the next write would land
  // at offset 100, behind 100 zero bytes, without this seek.
  if (::lseek(DescriptorOf(handle_), 0, SEEK_SET) < 0)
    throw ioerror::IoError(errno);
}

void JournalFile::SyncData() {
  BeforeFileCall(FileCall::kSync);
  if (::fdatasync(DescriptorOf(handle_)) != 0) throw ioerror::IoError(errno);
}

void JournalFile::Sync() {
  BeforeFileCall(FileCall::kSync);
  if (::fsync(DescriptorOf(handle_)) != 0) throw ioerror::IoError(errno);
}

void JournalFile::Close() {
  // A failure from the hook leaves handle_ set, and the destructor still closes the file; past
  // this point handle_ is -1 before close() runs, so nothing closes the descriptor twice.
  BeforeFileCall(FileCall::kClose);
  // The descriptor is released even when close() fails; EINTR only means
  // the close was interrupted.
  const int fd = DescriptorOf(std::exchange(handle_, -1));
  if (::close(fd) != 0 && errno != EINTR) throw ioerror::IoError(errno);
}

void SyncFolder(const std::filesystem::path& folder) {
  BeforeFileCall(FileCall::kSyncFolder);
  const int fd = OpenRetrying(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) throw ioerror::IoError(errno);
  const int result = ::fsync(fd);
  // Kept now because the close() below can change errno.
  const int error = errno;
  ::close(fd);
  // Some file systems cannot sync a folder (EINVAL): their entries are
  // written with the file.
  if (result != 0 && error != EINVAL) throw ioerror::IoError(error);
}

void RenameFile(const std::filesystem::path& from,
                const std::filesystem::path& to) {
  BeforeFileCall(FileCall::kRename);
  if (std::rename(from.c_str(), to.c_str()) != 0) throw ioerror::IoError(errno);
}

bool TakeName(const std::filesystem::path& from,
              const std::filesystem::path& to) {
  BeforeFileCall(FileCall::kRename);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                  RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  // These errors mean that the flag or the call is not supported here, so the fallback is tried;
  // another error is a real failure of the rename.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    throw ioerror::IoError(errno);
  }
  // A file system without the no-replace rename (NFS, some FUSE): a second
  // name, then the first one goes. A kill between the two leaves the file
  // under both; the next start sees two links and removes the temporary one.
  BeforeFileCall(FileCall::kLink);
  if (::link(from.c_str(), to.c_str()) != 0) {
    // link() never replaces an existing name, so the fallback keeps the promise that a taken name
    // is left alone.
    if (errno == EEXIST) return false;
    throw ioerror::IoError(errno);
  }
  BeforeFileCall(FileCall::kRemove);
  if (::unlink(from.c_str()) != 0) throw ioerror::IoError(errno);
  return true;
}

void ReplaceName(const std::filesystem::path& from,
                 const std::filesystem::path& to) {
  BeforeFileCall(FileCall::kRename);
  if (::rename(from.c_str(), to.c_str()) != 0) throw ioerror::IoError(errno);
}

bool RemoveFile(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kRemove);
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  throw ioerror::IoError(errno);
}

bool CreateFolder(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kCreateFolder);
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  if (errno == EEXIST) return false;
  throw ioerror::IoError(errno);
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

}  // namespace logstore
