#include <windows.h>

#include <utility>

#include "ioerror/io_error.h"
#include "logstore/new_file.h"

namespace logstore {

namespace {
HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}
}  // namespace

NewFile::~NewFile() {
  if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

bool NewFile::Create(const std::filesystem::path& path) {
  // Others may read the file while it is written, not write it.
  const HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    return false;
  }
  throw ioerror::IoError(static_cast<int>(error));
}

void NewFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD chunk =
        static_cast<DWORD>(size < (DWORD{1} << 30) ? size : DWORD{1} << 30);
    DWORD written = 0;
    if (!WriteFile(AsHandle(handle_), data, chunk, &written, nullptr)) {
      throw ioerror::IoError(static_cast<int>(GetLastError()));
    }
    data += written;
    size -= written;
  }
}

void NewFile::Sync() {
  if (!FlushFileBuffers(AsHandle(handle_))) {
    throw ioerror::IoError(static_cast<int>(GetLastError()));
  }
}

void NewFile::Close() {
  const HANDLE handle = AsHandle(std::exchange(
      handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)));
  if (!CloseHandle(handle))
    throw ioerror::IoError(static_cast<int>(GetLastError()));
}

}  // namespace logstore
