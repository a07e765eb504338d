#include "logstore/save_log_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/small_fs.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using ioerror::EInOutError;
using logstore::LogFileName;
using logstore::LogLines;
using logstore::SaveLogFile;

namespace {

std::tm At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Fill(LogLines& store, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) store.Append(line);
}

// What a file of `lines` must hold: each line, then CR LF.
std::string WithCrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// --- The name ---------------------------------------------------------------

struct NameCase {
  const char* label;
  const char* date;
  int hour, minute, second, copy;
  const char* name;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class LogFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(LogFileNameTest, IsDateThenTwoDigitTimeFields) {
  const NameCase& c = GetParam();
  EXPECT_EQ(LogFileName(c.date, At(c.hour, c.minute, c.second), c.copy),
            c.name);
}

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

class SaveLogFileTest : public testing::Test {
 protected:
  fs::path Save(const std::vector<std::string>& lines) {
    LogLines store;
    Fill(store, lines);
    return SaveLogFile(folder_, "21.01.2010", At(14, 5, 9), store);
  }

  TempFolder temp_;
  fs::path folder_ = temp_.path() / "kelmira";
};

TEST_F(SaveLogFileTest, WritesEveryLineEndedByCrLfAsStored) {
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
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(SaveLogFileTest, ManyLinesAndLinesLargerThanTheBufferArriveWhole) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100000; ++i) lines.push_back("line " + std::to_string(i));
  lines.push_back(std::string((std::size_t{1} << 20) + 7, 'L'));  // > buffer
  lines.push_back("after the large line");
  lines.push_back(std::string((std::size_t{1} << 20) - 1, 'M'));  // ~ buffer
  lines.push_back("last");
  fs::create_directory(folder_);
  const std::string bytes = ReadFile(Save(lines));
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
  const fs::path before = fs::current_path();
  const fs::path path = Save({"a"});
  EXPECT_EQ(path.parent_path(), folder_);
  EXPECT_EQ(ReadFile(path), "a\r\n");
  EXPECT_EQ(fs::current_path(), before);
  Save({"b"});
  EXPECT_EQ(fs::current_path(), folder_);
}

TEST_F(SaveLogFileTest, RelativeFolderIsTakenFromWhereTheProgramStands) {
  fs::current_path(temp_.path());
  LogLines store;
  store.Append("a");
  SaveLogFile("logs", "21.01.2010", At(14, 5, 9), store);
  // The second save starts inside "logs" and must not go to logs/logs.
  const fs::path second =
      SaveLogFile("logs", "21.01.2010", At(14, 5, 9), store);
  EXPECT_EQ(second, temp_.path() / "logs" / "21.01.2010.14.05.09-2.txt");
  EXPECT_TRUE(fs::exists(second));
}

// --- Failures ---------------------------------------------------------------

// Lowers a soft resource limit of the process for one scope.
class ScopedLimit {
 public:
  using Resource = decltype(RLIMIT_NOFILE);
  ScopedLimit(Resource resource, rlim_t soft) : resource_(resource) {
    if (::getrlimit(resource, &saved_) != 0) return;
    rlimit low = saved_;
    low.rlim_cur = soft;
    ok_ = ::setrlimit(resource, &low) == 0;
  }
  ~ScopedLimit() {
    if (ok_) ::setrlimit(resource_, &saved_);
  }
  bool ok() const { return ok_; }

 private:
  Resource resource_;
  rlimit saved_{};
  bool ok_ = false;
};

// Ignores a signal for one scope.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(signal, &ignore, &saved_);
  }
  ~IgnoredSignal() { ::sigaction(signal_, &saved_, nullptr); }

 private:
  int signal_;
  struct sigaction saved_ {};
};

// Runs the save and expects it to fail with `message` and `code`.
template <typename Save>
void ExpectFailure(Save save, const std::string& message, int code) {
  try {
    save();
    ADD_FAILURE() << "the save succeeded; expected \"" << message << "\"";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), message);
    EXPECT_EQ(e.code(), code);
  }
}

TEST_F(SaveLogFileTest, FileWhereTheFolderShouldBeIsInvalidFilename) {
  std::ofstream(folder_) << "not a folder";
  ExpectFailure([&] { Save({"a"}); }, "Invalid filename", ENOTDIR);
  EXPECT_EQ(ReadFile(folder_), "not a folder");
}

TEST_F(SaveLogFileTest, OnlyOneFolderLevelIsCreated) {
  folder_ = temp_.path() / "missing" / "kelmira";
  ExpectFailure([&] { Save({"a"}); }, "Invalid filename", ENOENT);
  EXPECT_FALSE(fs::exists(temp_.path() / "missing"));
}

TEST_F(SaveLogFileTest, FullDiskIsDiskFullAndKeepsWhatReachedTheFile) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(folder_, 64 * 1024); !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::vector<std::string> lines(20000, "NDP2  aktīvs  21.01.2010 14:05:09");
  ExpectFailure([&] { Save(lines); }, "Disk full", ENOSPC);
  const fs::path path = folder_ / "21.01.2010.14.05.09.txt";
  ASSERT_TRUE(fs::exists(path));
  const std::string bytes = ReadFile(path);
  EXPECT_GT(bytes.size(), 0u);
  EXPECT_EQ(bytes, WithCrLf(lines).substr(0, bytes.size()));
}

TEST_F(SaveLogFileTest, ReadOnlyDiskIsFileAccessDenied) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(folder_, 64 * 1024, true); !why.empty()) {
    GTEST_SKIP() << why;
  }
  ExpectFailure([&] { Save({"a"}); }, "File access denied", EROFS);
}

TEST_F(SaveLogFileTest, NoFreeDescriptorIsTooManyOpenFiles) {
  fs::create_directory(folder_);
  // The lowest free descriptor becomes the limit, so the file's open fails.
  const int lowest = ::dup(0);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  // The error is looked at only once descriptors are free again: the
  // sanitizers' runtime needs one to inspect memory.
  std::exception_ptr failure;
  {
    ScopedLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(lowest));
    ASSERT_TRUE(limit.ok());
    try {
      Save({"a"});
    } catch (...) {
      failure = std::current_exception();
    }
  }
  ExpectFailure(
      [&] {
        if (failure) std::rethrow_exception(failure);
      },
      "Too many open files", EMFILE);
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(SaveLogFileTest, OtherErrorIsIoErrorWithItsNumber) {
  fs::create_directory(folder_);
  const std::vector<std::string> lines(1000, "0123456789");
  {
    // Past the file size limit write() fails with EFBIG; the first write
    // is cut short at the limit.
    IgnoredSignal quiet(SIGXFSZ);
    ScopedLimit limit(RLIMIT_FSIZE, 3000);
    ASSERT_TRUE(limit.ok());
    ExpectFailure([&] { Save(lines); }, "I/O error " + std::to_string(EFBIG),
                  EFBIG);
  }
  EXPECT_EQ(ReadFile(folder_ / "21.01.2010.14.05.09.txt"),
            WithCrLf(lines).substr(0, 3000));
}

}  // namespace
