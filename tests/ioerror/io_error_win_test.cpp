// The system's error numbers on Windows are GetLastError()'s.
#include <gtest/gtest.h>
#include <windows.h>

#include "ioerror/io_error.h"

namespace {

TEST(IoError, NamesTheKindOfFailureAndKeepsTheNumber) {
  const std::pair<int, std::string> cases[] = {
      {ERROR_FILE_NOT_FOUND, "File not found"},
      {ERROR_PATH_NOT_FOUND, "Invalid filename"},
      {ERROR_INVALID_NAME, "Invalid filename"},
      {ERROR_DIRECTORY, "Invalid filename"},
      {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
      {ERROR_ACCESS_DENIED, "File access denied"},
      {ERROR_WRITE_PROTECT, "File access denied"},
      {ERROR_SHARING_VIOLATION, "File access denied"},
      {ERROR_DISK_FULL, "Disk full"},
      {ERROR_HANDLE_DISK_FULL, "Disk full"},
      {ERROR_CRC, "I/O error " + std::to_string(ERROR_CRC)}};
  for (const auto& [code, message] : cases) {
    const ioerror::EInOutError e = ioerror::IoError(code);
    EXPECT_EQ(e.what(), message) << code;
    EXPECT_EQ(e.code(), code);
  }
}

}  // namespace
