#include <windows.h>

#include <system_error>

#include "service/writable_folder.h"

namespace service {

// Windows decides by the folder's access control list, which no attribute
// tells: a file made there and gone again when closed is the answer.
std::optional<std::string> FolderNotWritable(
    const std::filesystem::path& folder) {
  const std::filesystem::path probe = folder / L".relay-monitord-write-check";
  const HANDLE file = CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::system_category().message(static_cast<int>(GetLastError()));
  }
  CloseHandle(file);
  return std::nullopt;
}

}  // namespace service
