// A port that another program holds under an exclusive lock is refused like
// a port that does not open, whatever name it is opened by, and is taken as
// soon as that program lets go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "comm32/tcomm32.h"
#include "i18n/texts.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;

std::string OpenError(TComm32& port) {
  try {
    port.OpenPort();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(opened)";
}

// A port another program holds is busy: a port that may come free.
bool RefusedAsBusy(TComm32& port) {
  try {
    port.OpenPort();
  } catch (const ECommsError& e) {
    return e.Kind() == comm32::ErrorKind::kPortBusy;
  } catch (...) {
  }
  return false;
}

// Another program: a child process that opens the device, takes the lock
// and holds it until told to let go.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only async-signal-safe calls between fork and _exit.
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char ok = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char ok = 0;
    locked_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
  }
  ~LockHolder() { Release(); }
  bool Locked() const { return locked_; }
  void Release() {
    if (release_ >= 0) ::close(release_);  // the child reads end of file
    release_ = -1;
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

class PortLock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    oldCwd_ = fs::current_path();
    fs::current_path(dir_.path().toStdString());
  }
  void TearDown() override { fs::current_path(oldCwd_); }

  // Another name of the same device, in the test's folder.
  std::string Link() {
    const fs::path link = fs::path(dir_.path().toStdString()) / "line";
    fs::create_symlink(pty_.SlavePath(), link);
    return link.string();
  }

  QTemporaryDir dir_;
  fs::path oldCwd_;
  PtyPair pty_;
};

TEST_F(PortLock, APortLockedByAnotherProgramIsRefusedUntilItLetsGo) {
  LockHolder other(pty_.SlavePath());
  ASSERT_TRUE(other.Locked());
  TComm32 port;
  port.CommPort = QString::fromStdString("COM" + Link());
  EXPECT_EQ(OpenError(port), std::string(i18n::PortOpenErrorText));
  EXPECT_TRUE(RefusedAsBusy(port));
  EXPECT_FALSE(port.IsOpen());

  other.Release();
  EXPECT_EQ(OpenError(port), "(opened)");
  port.ClosePort();
}

TEST_F(PortLock, ASecondMonitorIsRefusedByAnyNameOfThePort) {
  TComm32 first;
  first.CommPort = QString::fromStdString("COM" + pty_.SlavePath());
  first.CommsLogFileName.clear();
  ASSERT_EQ(OpenError(first), "(opened)");

  TComm32 second;
  second.CommPort = QString::fromStdString("COM" + Link());
  second.CommsLogFileName.clear();
  EXPECT_EQ(OpenError(second), std::string(i18n::PortOpenErrorText));
  EXPECT_TRUE(RefusedAsBusy(second));
  EXPECT_TRUE(first.IsOpen());

  // The lock goes with the port: once the first closes, the second opens.
  first.ClosePort();
  EXPECT_EQ(OpenError(second), "(opened)");
  // And the first, now second, is refused in its turn.
  EXPECT_EQ(OpenError(first), std::string(i18n::PortOpenErrorText));
  second.ClosePort();
}

}  // namespace
