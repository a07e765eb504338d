#include "logstore/save_log_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "logstore/journal_file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace logstore {

namespace {

// Large enough that a million lines take a few dozen system calls.
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

constexpr std::string_view kCrLf = "\r\n";

bool FileNameCanHold(unsigned char c) {
  return c >= 0x20 && c != 0x7f && !std::strchr("/\\:*?\"<>|", c);
}

// A file created by this save, open for writing. Closed (errors ignored)
// when a failure leaves it behind; Close() reports them otherwise.
class NewFile {
 public:
  // Opens `path` as a new file; false when a file of that name exists.
  bool Create(const std::filesystem::path& path) {
#ifdef _WIN32
    // Others may read the file while it is written, not write it.
    handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
      return false;
    }
    throw IoError(static_cast<int>(error));
#else
    do {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) return true;
    if (errno == EEXIST) return false;
    throw IoError(errno);
#endif
  }

  void Write(const char* data, std::size_t size) {
    while (size > 0) {
#ifdef _WIN32
      const DWORD chunk =
          static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
      DWORD written = 0;
      if (!WriteFile(handle_, data, chunk, &written, nullptr)) {
        throw IoError(static_cast<int>(GetLastError()));
      }
#else
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        throw IoError(errno);
      }
#endif
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

#ifdef _WIN32
  void Sync() { SyncOpenFile(reinterpret_cast<std::intptr_t>(handle_)); }
#else
  void Sync() { SyncOpenFile(fd_); }
#endif

  void Close() {
#ifdef _WIN32
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle)) throw IoError(static_cast<int>(GetLastError()));
#else
    // The descriptor is released even when close() fails, so it is never
    // retried; EINTR only means the close was interrupted, not that data was
    // lost.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) throw IoError(errno);
#endif
  }

  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
};

// Gathers small pieces into one large buffer; what does not fit is written
// through.
class BufferedWriter {
 public:
  explicit BufferedWriter(NewFile& file)
      : file_(file),
        buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

  void Put(std::string_view text) {
    if (kBufferSize - used_ < text.size()) {
      Flush();
      if (text.size() >= kBufferSize) {
        file_.Write(text.data(), text.size());
        return;
      }
    }
    if (text.empty()) return;
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // The line, then CR LF.
  void PutLine(std::string_view line) {
    if (kBufferSize - used_ >= line.size() + kCrLf.size()) {
      char* at = buffer_.get() + used_;
      if (!line.empty()) std::memcpy(at, line.data(), line.size());
      std::memcpy(at + line.size(), kCrLf.data(), kCrLf.size());
      used_ += line.size() + kCrLf.size();
      return;
    }
    Put(line);
    Put(kCrLf);
  }

  void Flush() {
    file_.Write(buffer_.get(), used_);
    used_ = 0;
  }

 private:
  NewFile& file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::string LogFileName(std::string_view dateText, const std::tm& moment,
                        int copy) {
  std::string name;
  name.reserve(dateText.size() + 20);
  for (const char c : dateText) {
    name += FileNameCanHold(static_cast<unsigned char>(c)) ? c : '-';
  }
  char time[32];
  std::snprintf(time, sizeof time, ".%02d.%02d.%02d", moment.tm_hour,
                moment.tm_min, moment.tm_sec);
  name += time;
  if (copy > 1) name += "-" + std::to_string(copy);
  name += ".txt";
  return name;
}

std::filesystem::path SaveLogFile(const std::filesystem::path& logDirectory,
                                  std::string_view dateText,
                                  const std::tm& moment,
                                  const LogLines& lines) {
  // The file goes into the folder as given, whatever the current directory
  // was or becomes below.
  std::error_code ignored;
  std::filesystem::path folder =
      std::filesystem::absolute(logDirectory, ignored);
  if (folder.empty()) folder = logDirectory;

  // The folder becomes the current directory, so that files the program
  // opens by a bare name (the serial trace) land there. When it cannot be
  // entered it is created, one level; a folder that can be neither shows as
  // the failure to create the file.
  std::error_code notEntered;
  std::filesystem::current_path(folder, notEntered);
  if (notEntered) std::filesystem::create_directory(folder, ignored);

  NewFile file;
  std::filesystem::path path;
  for (int copy = 1;; ++copy) {
    const std::string name = LogFileName(dateText, moment, copy);
    // The name is UTF-8 on every platform.
    path = folder / std::u8string(name.begin(), name.end());
    if (file.Create(path)) break;
  }

  BufferedWriter out(file);
  lines.ForEachLine([&out](std::string_view line) { out.PutLine(line); });
  out.Flush();
  // The save counts once the data and the folder's new entry are on disk.
  file.Sync();
  file.Close();
  SyncFolder(folder);
  return path;
}

}  // namespace logstore
