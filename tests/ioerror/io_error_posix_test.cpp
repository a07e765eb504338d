/*
 * Runs errno values through ioerror::IoError and ioerror::ReasonText and compares the texts with
 * fixed tables, so a changed wording or mapping must be changed here too. The exception from the
 * first call is the input of the second.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "ioerror/io_error.h"
#include "ioerror/reason_text.h"

namespace {

TEST(IoError, NamesTheKindOfFailureAndKeepsTheNumber) {
  // EIO stands for a number without wording of its own: the text then carries the number itself,
  // "I/O error 5" on Linux.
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

// The reasons of the program's own files: what happened, in each language.
TEST(IoError, ReasonOfAFileOfOurOwnSaysWhatHappened) {
  using i18n::lgEnglish, i18n::lgLatvian, i18n::lgRussian;
  struct Case {
    int code;
    i18n::Language language;
    std::string reason;
  };
  // The EIO row asks for Russian yet expects English, because the numbered fallback is not
  // translated.
  const Case cases[] = {
      {EROFS, lgEnglish, "the disk is read-only"},
      {EROFS, lgRussian, "носитель доступен только для чтения"},
      {ENOENT, lgLatvian, "mape neeksistē"},
      {ENOTDIR, lgEnglish, "the folder does not exist"},
      {EACCES, lgRussian, "доступ запрещён"},
      {EPERM, lgEnglish, "access denied"},
      {ENOSPC, lgLatvian, "disks ir pilns"},
      {EMFILE, lgEnglish, "too many files are open"},
      {EIO, lgRussian, "I/O error " + std::to_string(EIO)}};
  for (const Case& c : cases) {
    EXPECT_EQ(ioerror::ReasonText(ioerror::IoError(c.code), c.language),
              c.reason)
        << c.code;
    // The bare number must give the same reason as the exception that carries it.
    EXPECT_EQ(ioerror::ReasonText(c.code, c.language), c.reason) << c.code;
  }
  // Not a system error: its own text.
  EXPECT_EQ(ioerror::ReasonText(std::runtime_error("odd"), lgEnglish), "odd");
  // Code 0 means no system error, so the exception's own text comes back, not "I/O error 0".
  EXPECT_EQ(ioerror::ReasonText(ioerror::EInOutError("odd", 0), lgEnglish),
            "odd");
}

}  // namespace
