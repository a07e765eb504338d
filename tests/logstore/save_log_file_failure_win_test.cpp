// Failures of a save on Windows, with GetLastError()'s numbers. The
// counterparts of the POSIX fixtures that Windows has: a file where the
// folder should be, a missing parent folder, a folder in the file's place.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/logstore/save_fixture.h"

namespace {

using namespace save_test;

TEST_F(SaveLogFileTest, FileWhereTheFolderShouldBeIsInvalidFilename) {
  std::ofstream(folder_) << "not a folder";
  ExpectFailure([&] { Save({"a"}); }, "Invalid filename", ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReadFile(folder_), "not a folder");
}

TEST_F(SaveLogFileTest, OnlyOneFolderLevelIsCreated) {
  folder_ = temp_.path() / "missing" / "kelmira";
  ExpectFailure([&] { Save({"a"}); }, "Invalid filename", ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(fs::exists(temp_.path() / "missing"));
}

TEST_F(SaveLogFileTest, FolderInTheFilesPlaceIsTakenAndKept) {
  fs::create_directories(folder_ / "21.01.2010.14.05.09.txt");
  const fs::path path = Save({"a"});
  EXPECT_EQ(path.filename(), "21.01.2010.14.05.09-2.txt");
  EXPECT_EQ(ReadFile(path), "a\r\n");
  EXPECT_TRUE(fs::is_directory(folder_ / "21.01.2010.14.05.09.txt"));
}

}  // namespace
