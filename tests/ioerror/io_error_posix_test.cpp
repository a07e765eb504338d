#include <gtest/gtest.h>

#include <cerrno>

#include "ioerror/io_error.h"

namespace {

TEST(IoError, NamesTheKindOfFailureAndKeepsTheNumber) {
  const std::pair<int, std::string> cases[] = {
      {ENOENT, "Invalid filename"},
      {ENOTDIR, "Invalid filename"},
      {EMFILE, "Too many open files"},
      {EACCES, "File access denied"},
      {EROFS, "File access denied"},
      {EISDIR, "File access denied"},
      {ENOSPC, "Disk full"},
      {EIO, "I/O error " + std::to_string(EIO)}};
  for (const auto& [code, message] : cases) {
    const ioerror::EInOutError e = ioerror::IoError(code);
    EXPECT_EQ(e.what(), message) << code;
    EXPECT_EQ(e.code(), code);
  }
}

}  // namespace
