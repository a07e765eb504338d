#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

#include "ioerror/io_error.h"
#include "logstore/file_calls.h"
#include "logstore/new_file.h"

namespace logstore {

NewFile::~NewFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool NewFile::Create(const std::filesystem::path& path) {
  BeforeFileCall(FileCall::kCreate);
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    handle_ = fd;
    return true;
  }
  if (errno == EEXIST) return false;
  throw ioerror::IoError(errno);
}

bool NewFile::Lock() {
  BeforeFileCall(FileCall::kLock);
  // flock, as the journals: a starting monitor that finds the file locked
  // knows a save is writing it.
  int result;
  do {
    result = ::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  if (errno == EWOULDBLOCK) return false;
  throw ioerror::IoError(errno);
}

void NewFile::Write(const char* data, std::size_t size) {
  BeforeFileCall(FileCall::kWrite);
  const int fd = static_cast<int>(handle_);
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw ioerror::IoError(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void NewFile::Sync() {
  BeforeFileCall(FileCall::kSync);
  if (::fsync(static_cast<int>(handle_)) != 0) throw ioerror::IoError(errno);
}

void NewFile::Close() {
  BeforeFileCall(FileCall::kClose);
  // The descriptor is released even when close() fails, so it is never
  // retried; EINTR only means the close was interrupted, not that data was
  // lost.
  const int fd = static_cast<int>(std::exchange(handle_, -1));
  if (::close(fd) != 0 && errno != EINTR) throw ioerror::IoError(errno);
}

}  // namespace logstore
