// The real relay-monitor started over settings files it did not write: a
// FIFO in the file's place, random bytes. It must start, close on SIGTERM,
// and keep the foreign file aside instead of writing over it.
#include <sys/stat.h>

#include "tests/e2e/monitor_runs.h"

namespace {

using namespace monitor_runs;

class SettingsFile : public MonitorRuns {
 protected:
  fs::path Settings() const {
    return Home() / "config" / "relay-monitor" / "relay-monitor.ini";
  }
  // Started, and far enough to have read its settings and made its journal.
  void Started() {
    Launch(false);
    ASSERT_TRUE(WaitFor([&] { return JournalFiles().size() == 1; }));
  }
};

TEST_F(SettingsFile, AFifoInItsPlaceNeitherHangsTheStartNorTheClose) {
  fs::create_directories(Settings().parent_path());
  ASSERT_EQ(::mkfifo(Settings().c_str(), 0600), 0);
  Started();
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(fs::is_fifo(Settings()));
}

TEST_F(SettingsFile, RandomBytesAreKeptAsideAndAFreshFileIsWritten) {
  fs::create_directories(Settings().parent_path());
  std::string junk(4096, '\0');
  unsigned state = 7;
  for (char& c : junk)
    c = static_cast<char>((state = state * 69069u + 1u) >> 24);
  std::ofstream(Settings(), std::ios::binary) << junk;
  Started();
  EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(Settings().string() + ".kept"), junk);
  const std::string fresh = ReadFile(Settings());
  EXPECT_NE(fresh.find("[port]"), std::string::npos) << fresh;
}

// A port chosen and never started is on disk within a second or so, before
// any close: a killed window keeps it.
TEST_F(SettingsFile, AChangeIsWrittenWithoutACloseAndSurvivesAKill) {
  const std::string port = (Home() / "ttyNone").string();
  const std::string field = "field=" + port;
  Launch(false, port);  // --port changes the field at start
  std::string text;
  ASSERT_TRUE(WaitFor([&] {
    text = fs::exists(Settings()) ? ReadFile(Settings()) : std::string();
    return text.find(field) != std::string::npos;
  })) << text;
  EXPECT_EQ(EndWith(SIGKILL), -1);  // killed: no close wrote anything
  text = ReadFile(Settings());
  EXPECT_NE(text.find(field), std::string::npos) << text;
  EXPECT_EQ(text.find("@Invalid()"), std::string::npos) << text;
}

}  // namespace
