// The system's error numbers on Windows are GetLastError()'s.
#include <gtest/gtest.h>
#include <windows.h>

#include "ioerror/io_error.h"
#include "ioerror/reason_text.h"

namespace {

TEST(IoError, NamesTheKindOfFailureAndKeepsTheNumber) {
  // ERROR_FILE_NOT_FOUND has a message of its own here, while a missing path, a malformed name and
  // a bad directory share "Invalid filename". ERROR_CRC stands for the numbers without wording: it
  // is 23, so the text is "I/O error 23".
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

// The reasons of the program's own files: what happened, in each language.
TEST(IoError, ReasonOfAFileOfOurOwnSaysWhatHappened) {
  const std::pair<int, std::string> cases[] = {
      {ERROR_WRITE_PROTECT, "the disk is read-only"},
      {ERROR_PATH_NOT_FOUND, "the folder does not exist"},
      {ERROR_ACCESS_DENIED, "access denied"},
      {ERROR_DISK_FULL, "the disk is full"},
      {ERROR_TOO_MANY_OPEN_FILES, "too many files are open"},
      {ERROR_CRC, "I/O error " + std::to_string(ERROR_CRC)}};
  for (const auto& [code, reason] : cases) {
    // The reason has to come from the code kept in the exception, not from its message:
    // ERROR_WRITE_PROTECT and ERROR_ACCESS_DENIED both say "File access denied", but their reasons
    // differ.
    EXPECT_EQ(ioerror::ReasonText(ioerror::IoError(code), i18n::lgEnglish),
              reason)
        << code;
  }
  // The table above is English only; this line checks that the language is honoured, and that a
  // bare number works without an exception.
  EXPECT_EQ(ioerror::ReasonText(ERROR_ACCESS_DENIED, i18n::lgLatvian),
            "piekļuve liegta");
}

}  // namespace
