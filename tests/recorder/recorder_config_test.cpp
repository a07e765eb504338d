// The configuration file: defaults, every key read, and each problem told
// in one line naming the file and the key.
#include "recorder/recorder_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace {

using recorder::ReadRecorderConfig;

// Passes small ini files through ReadRecorderConfig and checks either the settings or the problem
// text that comes back. This helper writes the file and returns its path in the form the reader
// takes. The name is fixed, so a second call in the same folder replaces the first file; the
// stream is a temporary, closed before the path is returned. A result is judged by `config` first:
// when it is set the fields are compared, and when it is not, `problem` must start with the file
// and the key.
QString Write(const TempFolder& folder, const std::string& text) {
  const auto file = folder.path() / "recorder.ini";
  std::ofstream(file) << text;
  return QString::fromStdString(file.string());
}

TEST(RecorderConfigTest, EveryKeyAndTheDefaults) {
  TempFolder folder;
  // The default database path is built from this variable, so it is set before the first read;
  // otherwise the expected path would not lie in the test's folder.
  qputenv("XDG_STATE_HOME", QByteArray::fromStdString(folder.path().string()));
  auto r = ReadRecorderConfig(Write(folder, ""));
  ASSERT_TRUE(r.config) << r.problem;
  EXPECT_EQ(r.config->database,
            (folder.path() / "relay-recorder" / "plant.sqlite").string());
  EXPECT_EQ(r.config->keepDays, 400);
  EXPECT_EQ(r.config->soeWindowMs, 2000);
  EXPECT_TRUE(r.config->listen.isEmpty());
  // Only the start is checked, as the rest of the default id is not fixed by this test.
  EXPECT_TRUE(r.config->clientId.startsWith(u"relay-recorder-"));
  EXPECT_EQ(r.config->mqtt.effectivePort(), 1883);

  r = ReadRecorderConfig(Write(folder,
                               "[mqtt]\nhost=broker.plant\nport=1999\n"
                               "prefix=works\nuser=rec\n"
                               "[recorder]\ndatabase=postgresql://db/plant\n"
                               "keepDays=30\nlisten=127.0.0.1:8080\n"
                               "clientId=rec-a\nsoeWindow=0.5\n"
                               "maxStations=50\nlanguage=ru\n"));
  ASSERT_TRUE(r.config) << r.problem;
  EXPECT_EQ(r.config->mqtt.host, "broker.plant");
  EXPECT_EQ(r.config->mqtt.effectivePort(), 1999);
  EXPECT_EQ(r.config->mqtt.prefix, "works");
  EXPECT_EQ(r.config->mqtt.user, "rec");
  EXPECT_EQ(r.config->database, "postgresql://db/plant");
  EXPECT_EQ(r.config->keepDays, 30);
  EXPECT_EQ(r.config->listen, "127.0.0.1:8080");
  EXPECT_EQ(r.config->clientId, "rec-a");
  // The file gives seconds and the field holds milliseconds: 0.5 becomes 500, and the default of
  // 2000 is two seconds.
  EXPECT_EQ(r.config->soeWindowMs, 500);
  EXPECT_EQ(r.config->maxStations, 50);
  EXPECT_EQ(r.config->language, i18n::lgRussian);
}

struct Bad {
  const char* text;
  const char* key;  // named in the message
  const char* why;  // and part of the reason
};

TEST(RecorderConfigTest, EachProblemNamesTheFileAndTheKey) {
  // The key named is the one to mend, not always the one written: certFile alone is reported under
  // mqtt/keyFile, and passwordFile alone under mqtt/user. keepDays=0 sits just below the range,
  // while "many" and "1,2" fail earlier, each with a reason of its own.
  const Bad cases[] = {
      {"[recorder]\nkeepDays=0\n", "recorder/keepDays", "from 1 to 36500"},
      {"[recorder]\nkeepDays=many\n", "recorder/keepDays", "whole number"},
      {"[recorder]\ndatabase=\n", "recorder/database", "empty"},
      {"[recorder]\nsoeWindow=-1\n", "recorder/soeWindow", "seconds"},
      {"[recorder]\nlanguage=de\n", "recorder/language", "lv, ru or en"},
      {"[recorder]\nclientId=\n", "recorder/clientId", "empty"},
      {"[recorder]\nunheard=1\n", "recorder/unheard", "unknown key"},
      {"[mqtt]\nstation=x\n", "mqtt/station", "unknown key"},
      {"[mqtt]\nport=70000\n", "mqtt/port", ""},
      {"[mqtt]\nhost=\n", "mqtt/host", ""},
      {"[mqtt]\nprefix=a/b\n", "mqtt/prefix", ""},
      {"[mqtt]\ncertFile=/x\n", "mqtt/keyFile", ""},
      {"[mqtt]\npasswordFile=/x\n", "mqtt/user", ""},
      {"[recorder]\nkeepDays=1,2\n", "recorder/keepDays", "one text"},
  };
  for (const Bad& c : cases) {
    // A new folder for each case, so no file is carried over.
    TempFolder folder;
    const QString file = Write(folder, c.text);
    const auto r = ReadRecorderConfig(file);
    ASSERT_FALSE(r.config) << c.text;
    // rfind from position 0 can match only at the start, so this is a "starts with" test: the
    // path, then for example ": recorder/keepDays: ". The colon after the key keeps a longer key
    // from passing.
    EXPECT_EQ(r.problem.rfind(file.toStdString() + ": " + c.key + ": ", 0), 0u)
        << c.text << " gave: " << r.problem;
    // The wording may change as long as this part of the reason stays somewhere in it.
    EXPECT_NE(r.problem.find(c.why), std::string::npos)
        << c.text << " gave: " << r.problem;
  }
}

TEST(RecorderConfigTest, AFileThatCannotBeReadIsNamed) {
  TempFolder folder;
  const QString missing =
      QString::fromStdString((folder.path() / "none.ini").string());
  auto r = ReadRecorderConfig(missing);
  ASSERT_FALSE(r.config);
  // With no key to blame, the word "file" stands in the key's place, so the message keeps its
  // shape.
  EXPECT_EQ(r.problem.rfind(missing.toStdString() + ": file: ", 0), 0u)
      << r.problem;
  // The folder itself exists but is a directory, which has to be told apart from a missing file.
  r = ReadRecorderConfig(QString::fromStdString(folder.path().string()));
  ASSERT_FALSE(r.config);
  EXPECT_NE(r.problem.find("not a plain file"), std::string::npos);
}

}  // namespace
