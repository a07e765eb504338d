// A file created by one save, open for writing: the system's own handle,
// so nothing between the save and the disk buffers or converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace logstore {

class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // Closes the file when a failure leaves it open; errors are ignored then.
  ~NewFile();

  // Opens `path` as a new file; false when a file of that name exists.
  // Throws EInOutError for any other failure.
  bool Create(const std::filesystem::path& path);

  // Takes the file's exclusive lock without waiting (false when another
  // open file holds it): a starting monitor leaves a locked file alone.
  bool Lock();

  // Writes all of `data`; throws EInOutError.
  void Write(const char* data, std::size_t size);

  // Puts the file's data and size on disk (fsync, FlushFileBuffers);
  // throws EInOutError.
  void Sync();

  // Closes the file; throws EInOutError when the system reports a failure.
  void Close();
  bool IsOpen() const { return handle_ != -1; }

 private:
  // A descriptor on POSIX, a HANDLE on Windows; -1 is "none" for both.
  std::intptr_t handle_ = -1;
};

}  // namespace logstore
