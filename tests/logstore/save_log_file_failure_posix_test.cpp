// Failures of a save that need POSIX fixtures: rlimits, signals, tmpfs
// mounts and errno numbers.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <exception>

#include "tests/logstore/save_fixture.h"
#include "tests/support/small_fs.h"

namespace {

using namespace save_test;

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

TEST_F(SaveLogFileTest, FullDiskIsDiskFullAndLeavesNoFileBehind) {
  SmallFilesystem disk;
  if (std::string why = disk.Mount(folder_, 64 * 1024); !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::vector<std::string> lines(20000, "NDP2  aktīvs  21.01.2010 14:05:09");
  ExpectFailure([&] { Save(lines); }, "Disk full", ENOSPC);
  EXPECT_EQ(FileNames(folder_), std::vector<std::string>{});
  // The room the torn file took is free again: a smaller save fits.
  const std::vector<std::string> fewer(lines.begin(), lines.begin() + 100);
  EXPECT_EQ(ReadFile(Save(fewer)), WithCrLf(fewer));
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
  EXPECT_EQ(FileNames(folder_), std::vector<std::string>{});
}

}  // namespace
