/*
 * Checks how a saved log is named and what a save leaves on disk: the bytes, the numbered copies
 * and the current folder. The names are compared as plain strings from a table, without touching
 * the disk. Most saves go through the fixture's Save(), which fills a new store but passes the
 * same date and time, so a second save in one test meets a taken name. A save can also change the
 * process-wide current folder, which the last tests follow from one save to the next.
 */
#include "logstore/save_log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/logstore/save_fixture.h"

namespace fs = std::filesystem;
using ioerror::EInOutError;
using logstore::LogFileName;
using logstore::LogLines;
using logstore::SaveLogFile;

namespace {

using namespace save_test;

// --- The name ---------------------------------------------------------------

struct NameCase {
  const char* label;
  const char* date;
  // Copy 1 gives the bare name; from 2 on the number goes before the extension, as in "-2.txt".
  int hour, minute, second, copy;
  const char* name;
};
// A failure shows the expected file name rather than the case's label.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class LogFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(LogFileNameTest, IsDateThenTwoDigitTimeFields) {
  const NameCase& c = GetParam();
  EXPECT_EQ(LogFileName(c.date, At(c.hour, c.minute, c.second), c.copy),
            c.name);
}

// Characters that a file name cannot carry each become one '-': the slash, the backslash, : * ? "
// < > |, the tab and DEL (0x7f). Dots and blanks of the date stay, so "г." followed by the time
// gives two dots in a row.
INSTANTIATE_TEST_SUITE_P(
    Names, LogFileNameTest,
    testing::Values(NameCase{"Afternoon", "21.01.2010", 14, 5, 9, 1,
                             "21.01.2010.14.05.09.txt"},
                    NameCase{"MorningZeroPadded", "21.01.2010", 9, 5, 7, 1,
                             "21.01.2010.09.05.07.txt"},
                    NameCase{"Midnight", "21.01.2010", 0, 0, 0, 1,
                             "21.01.2010.00.00.00.txt"},
                    NameCase{"LeapSecond", "31.12.2099", 23, 59, 60, 1,
                             "31.12.2099.23.59.60.txt"},
                    NameCase{"SlashDate", "12/31/26", 21, 5, 7, 1,
                             "12-31-26.21.05.07.txt"},
                    NameCase{"UnsafeCharacters", "a\\b:c*d?e\"f<g>h|i\tj\x7f",
                             1, 2, 3, 1, "a-b-c-d-e-f-g-h-i-j-.01.02.03.txt"},
                    // Letters of any language stay as they are, in UTF-8.
                    NameCase{"Utf8Date", "21. janv. 2010 г.", 14, 5, 9, 1,
                             "21. janv. 2010 г..14.05.09.txt"},
                    NameCase{"SecondCopy", "21.01.2010", 14, 5, 9, 2,
                             "21.01.2010.14.05.09-2.txt"},
                    NameCase{"TwelfthCopy", "21.01.2010", 14, 5, 9, 12,
                             "21.01.2010.14.05.09-12.txt"}),
    [](const testing::TestParamInfo<NameCase>& info) {
      return std::string(info.param.label);
    });

// --- Saving -----------------------------------------------------------------

TEST_F(SaveLogFileTest, WritesEveryLineEndedByCrLfAsStored) {
  // The empty third line must still come out as a bare CR LF, and the leading and trailing blanks
  // must survive.
  const std::vector<std::string> lines = {
      "NDP2  aktīvs  21.01.2010 14:05:09",
      "Нажмите Старт СОМ и запустите контрольное устройство", "",
      "   blanks kept   ",
      // Far wider than any view: still one line of the file.
      std::string(5000, 'x') + "ē"};
  fs::create_directory(folder_);
  const fs::path path = Save(lines);
  EXPECT_EQ(path, folder_ / "21.01.2010.14.05.09.txt");
  EXPECT_EQ(ReadFile(path), WithCrLf(lines));
}

TEST_F(SaveLogFileTest, EmptyStoreGivesZeroBytes) {
  fs::create_directory(folder_);
  const fs::path path = Save({});
  // Asserted first because file_size() throws when there is no file.
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(SaveLogFileTest, ManyLinesAndLinesLargerThanTheBufferArriveWhole) {
  std::vector<std::string> lines;
  // Many short lines first, so that data is already waiting when the oversized line arrives.
  for (int i = 0; i < 100000; ++i) lines.push_back("line " + std::to_string(i));
  lines.push_back(std::string((std::size_t{1} << 20) + 7, 'L'));  // > buffer
  lines.push_back("after the large line");
  // Alone this line is a byte short of 1 MiB; with its CR LF it comes to 1,048,577 bytes, one
  // over.
  lines.push_back(std::string((std::size_t{1} << 20) - 1, 'M'));  // ~ buffer
  lines.push_back("last");
  fs::create_directory(folder_);
  const std::string bytes = ReadFile(Save(lines));
  // Compared inside EXPECT_TRUE so that a mismatch prints the size, not both multi-megabyte
  // strings.
  EXPECT_TRUE(bytes == WithCrLf(lines))
      << "file of " << bytes.size() << " bytes differs";
}

TEST_F(SaveLogFileTest, TakenNameGetsNumberAndNothingIsReplaced) {
  fs::create_directory(folder_);
  const fs::path first = Save({"first"});
  const fs::path second = Save({"second"});
  const fs::path third = Save({"third"});
  EXPECT_EQ(first.filename(), "21.01.2010.14.05.09.txt");
  EXPECT_EQ(second.filename(), "21.01.2010.14.05.09-2.txt");
  EXPECT_EQ(third.filename(), "21.01.2010.14.05.09-3.txt");
  // Read only after the third save, so an earlier file overwritten by a later save would show
  // here.
  EXPECT_EQ(ReadFile(first), "first\r\n");
  EXPECT_EQ(ReadFile(second), "second\r\n");
  EXPECT_EQ(ReadFile(third), "third\r\n");
}

TEST_F(SaveLogFileTest, FolderIsEnteredForLaterBareNames) {
  fs::create_directory(folder_);
  Save({"a"});
  EXPECT_EQ(fs::current_path(), folder_);
}

TEST_F(SaveLogFileTest, MissingFolderIsCreatedAndEnteredFromTheNextSave) {
  // The save that creates the folder leaves the current folder alone; the next one finds the
  // folder there and enters it.
  const fs::path before = fs::current_path();
  const fs::path path = Save({"a"});
  EXPECT_EQ(path.parent_path(), folder_);
  EXPECT_EQ(ReadFile(path), "a\r\n");
  EXPECT_EQ(fs::current_path(), before);
  Save({"b"});
  EXPECT_EQ(fs::current_path(), folder_);
}

TEST_F(SaveLogFileTest, RelativeFolderIsTakenFromWhereTheProgramStands) {
  // Save() passes an absolute folder, so this test calls SaveLogFile itself with a relative one,
  // resolved against the temporary folder.
  fs::current_path(temp_.path());
  LogLines store;
  store.Append("a");
  SaveLogFile("logs", "21.01.2010", At(14, 5, 9), store);
  // The second save starts inside "logs" and must not go to logs/logs.
  const fs::path second =
      SaveLogFile("logs", "21.01.2010", At(14, 5, 9), store);
  // The "-2" shows that both saves used one folder: in a new logs/logs the plain name would still
  // have been free.
  EXPECT_EQ(second, temp_.path() / "logs" / "21.01.2010.14.05.09-2.txt");
  EXPECT_TRUE(fs::exists(second));
}

}  // namespace
