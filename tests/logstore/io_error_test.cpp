/*
 * Checks that errno values are sorted into a few fixed messages, that a value without a message of
 * its own falls back to its number, and that the thrown exception carries both message and number.
 */
#include "logstore/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "logstore/save_log_file.h"

namespace {

TEST(IoErrorMessage, NamesTheKindOfFailure) {
  EXPECT_EQ(logstore::IoErrorMessage(ENOENT), "Invalid filename");
  EXPECT_EQ(logstore::IoErrorMessage(ENOTDIR), "Invalid filename");
  EXPECT_EQ(logstore::IoErrorMessage(EMFILE), "Too many open files");
  EXPECT_EQ(logstore::IoErrorMessage(EACCES), "File access denied");
  EXPECT_EQ(logstore::IoErrorMessage(EISDIR), "File access denied");
  EXPECT_EQ(logstore::IoErrorMessage(EROFS), "File access denied");
  EXPECT_EQ(logstore::IoErrorMessage(ENOSPC), "Disk full");
  // EIO has no text of its own, so its number is appended: 5 gives "I/O error 5".
  EXPECT_EQ(logstore::IoErrorMessage(EIO), "I/O error " + std::to_string(EIO));
}

TEST(IoErrorMessage, IsThrownWithTheErrorNumber) {
  try {
    logstore::ThrowInOutError(ENOSPC);
  } catch (const logstore::EInOutError& e) {
    EXPECT_STREQ(e.what(), "Disk full");
    EXPECT_EQ(e.code(), ENOSPC);
  }
}

}  // namespace
