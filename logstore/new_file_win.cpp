#include <windows.h>

#include <utility>

#include "ioerror/io_error.h"
#include "logstore/file_calls.h"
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
  BeforeFileCall(FileCall::kCreate);
  // Others may read the file while it is written, not write it; the share
  // of deletion lets the file take its final name while it is open, and
  // keeps a starting monitor from opening it for writing to remove it.
  const HANDLE handle = CreateFileW(
      path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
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

bool NewFile::Lock() {
  BeforeFileCall(FileCall::kLock);
  // The share mode of Create() already keeps other writers out.
  return true;
}

void NewFile::Write(const char* data, std::size_t size) {
  BeforeFileCall(FileCall::kWrite);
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
  BeforeFileCall(FileCall::kSync);
  if (!FlushFileBuffers(AsHandle(handle_))) {
    throw ioerror::IoError(static_cast<int>(GetLastError()));
  }
}

void NewFile::Close() {
  BeforeFileCall(FileCall::kClose);
  const HANDLE handle = AsHandle(std::exchange(
      handle_, reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)));
  if (!CloseHandle(handle))
    throw ioerror::IoError(static_cast<int>(GetLastError()));
}

}  // namespace logstore
