// The service's configuration file: what a usable one gives, and for each
// file it cannot use the one line naming the file, the key and why, with
// nothing written anywhere.
#include "service/station_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every entry below `root`, as paths relative to it.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    entries.push_back(fs::relative(e.path(), root).string());
  }
  // A directory is walked in no fixed order; sorted, two listings of the same tree compare equal.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// googletest makes a new fixture for each test, so each one has its own temporary folder and no
// file or log folder is carried over to the next.
class StationConfigFile : public ::testing::Test {
 protected:
  // The default name matters: a file that sets no station name gives the station "pump", taken
  // from pump.ini.
  fs::path Write(const std::string& text,
                 const std::string& name = "pump.ini") {
    const fs::path file = folder_.path() / name;
    WriteFile(file, text);
    return file;
  }
  // The second argument is only the fallback for the log folder; a file with its own
  // station/logFolder leaves it unused and unmade.
  service::ConfigReading Read(const fs::path& file) {
    return service::ReadStationConfig(QString::fromStdString(file.string()),
                                      defaultLogs());
  }
  // Two levels that the fixture itself never makes, so finding the folder after a reading shows
  // that the reading made it, parent included.
  fs::path defaultLogs() const { return folder_.path() / "logs" / "pump"; }

  TempFolder folder_;
};

TEST_F(StationConfigFile, AnEmptyFileIsTheDesignersStationNamedAfterIt) {
  const auto reading = Read(Write(""));
  // ASSERT, because the lines below dereference the optional; on failure the problem line tells
  // why the file was refused.
  ASSERT_TRUE(reading.config) << reading.problem;
  EXPECT_EQ(reading.config->settings, DesignerSettings());
  EXPECT_EQ(reading.config->name, "pump");
  EXPECT_EQ(reading.config->logFolder, defaultLogs());
  EXPECT_TRUE(fs::is_directory(defaultLogs()));
  EXPECT_FALSE(reading.config->mqtt.enabled);
  // The file has no mqtt/station, so the broker's station falls back to the station's name.
  EXPECT_EQ(reading.config->mqtt.station, "pump");
}

TEST_F(StationConfigFile, ReadsTheWindowsKeysAndItsOwn) {
  const fs::path logs = folder_.path() / "station logs";
  // The comma in input16 is inside quotes, which keeps the value one text; unquoted, QSettings
  // would read a list, and that is refused (see NameIsAList). The log folder's name has a space,
  // which needs no quotes.
  const auto reading = Read(
      Write("[relays]\ninput1=Sūknis\ninput16=\"Vārsts, kreisais\"\n"
            "[port]\nfield=/dev/ttyUSB0\nspeed=19200\ndataBits=7\n"
            "[save]\nautoSavePeriod=0\nclearAfterSave=false\n"
            "[line]\nreconnect=0\n[window]\nlanguage=ru\n"
            "[station]\nname=Pump house 2\nlogFolder=" +
            logs.string() +
            "\n[mqtt]\nenabled=false\nhost=broker.plant\nstation=pump-2\n"));
  ASSERT_TRUE(reading.config) << reading.problem;
  const StationSettings& s = reading.config->settings;
  // Keys count inputs from 1, the array from 0: input1 is relayNames[0] and input16 is
  // relayNames[15]. input2 is not in the file and keeps the designer's name.
  EXPECT_EQ(s.relayNames[0], "Sūknis");
  EXPECT_EQ(s.relayNames[15], "Vārsts, kreisais");
  EXPECT_EQ(s.relayNames[1], DesignerSettings().relayNames[1]);
  EXPECT_EQ(s.port, "/dev/ttyUSB0");
  EXPECT_EQ(s.speed, "19200");
  EXPECT_EQ(s.dataBits, "7");
  EXPECT_EQ(s.autoSavePeriod, "0");
  EXPECT_FALSE(s.clearAfterSave);
  EXPECT_FALSE(s.reconnect);
  EXPECT_EQ(s.language, i18n::lgRussian);
  EXPECT_EQ(reading.config->name, "Pump house 2");
  EXPECT_EQ(reading.config->logFolder, logs);
  EXPECT_TRUE(fs::is_directory(logs));
  // The host is read although enabled=false, so switching the broker off does not discard its
  // settings.
  EXPECT_EQ(reading.config->mqtt.host, "broker.plant");
  EXPECT_EQ(reading.config->mqtt.station, "pump-2");
  EXPECT_FALSE(fs::exists(defaultLogs()));
}

TEST_F(StationConfigFile, ReadsWhatTheWindowWrote) {
  const fs::path file = folder_.path() / "relay-monitor.ini";
  // The fields changed here differ from the defaults, so the comparison at the end cannot succeed
  // on defaults alone. The relay name has a comma on purpose: it has to come back as one text, not
  // a list.
  StationSettings window = DesignerSettings();
  window.port = QStringLiteral("ttyACM0");
  window.relayNames[6] = QStringLiteral("Насос, левый");
  window.language = i18n::lgEnglish;
  window.reconnect = false;
  ASSERT_TRUE(StoreSettings(QString::fromStdString(file.string()), window));
  // The plant view keeps its own keys in the same file.
  {
    // QSettings writes its pending changes at the latest when destroyed, so the block must close
    // before the file is read. The key is a list and belongs to neither the station nor the
    // broker, yet it must not count as unknown.
    QSettings plant(QString::fromStdString(file.string()),
                    QSettings::IniFormat);
    plant.setValue("plant/watchedStations", QStringList{"pump", "boiler"});
  }
  const auto reading = Read(file);
  ASSERT_TRUE(reading.config) << reading.problem;
  EXPECT_EQ(reading.config->settings, window);
}

// `make` defaults to an empty function, so a case that is just a text leaves it out; a case that
// has one leaves `text` empty.
struct BadCase {
  const char* name;
  std::string text;  // the file; see `make` for those that are not one
  std::string key;   // the line after "<file>: "
  std::function<fs::path(const fs::path& folder)> make = {};
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RefusesTheFile : public StationConfigFile,
                       public ::testing::WithParamInterface<BadCase> {};

TEST_P(RefusesTheFile, InOneLineWritingNothing) {
  const BadCase& c = GetParam();
  const fs::path file = c.make ? c.make(folder_.path()) : Write(c.text);
  // Taken after the case has made its files and before the reading, so any difference later is the
  // reading's doing.
  const std::vector<std::string> before = Tree(folder_.path());

  const auto reading = Read(file);
  EXPECT_FALSE(reading.config.has_value());
  // The whole line is compared, for example "<folder>/pump.ini: port/feld: unknown key", so
  // wording and language count too.
  EXPECT_EQ(reading.problem, file.string() + ": " + c.key);
  EXPECT_EQ(reading.problem.find('\n'), std::string::npos);
  EXPECT_EQ(Tree(folder_.path()), before);
}

// A file that sets a valid window/language gets its problem in that language, wherever the bad key
// stands; the others expect English, even the one whose language is itself refused.
const BadCase kBad[] = {
    {"Missing", "", "file: cannot be read: No such file or directory",
     [](const fs::path& f) { return f / "nowhere.ini"; }},
    {"Folder", "", "file: is not a plain file",
     [](const fs::path& f) {
       fs::create_directory(f / "pump.ini");
       return f / "pump.ini";
     }},
    {"Fifo", "", "file: is not a plain file",
     [](const fs::path& f) {
       ::mkfifo((f / "pump.ini").c_str(), 0600);
       // Opening a FIFO for reading normally waits for a writer, and none comes here. The kind of
       // file has to be found out without such a wait, or the test would hang.
       return f / "pump.ini";
     }},
    {"TooLarge", "", "file: is too large (more than 1 MiB)",
     [](const fs::path& f) {
       // The x's alone are 1048576 bytes, exactly 1 MiB; the group line, the key and the line
       // break add 17 and take the file over the limit.
       WriteFile(f / "pump.ini",
                 "[relays]\ninput1=" + std::string(1 << 20, 'x') + "\n");
       return f / "pump.ini";
     }},
    {"UnknownKey", "[port]\nfeld=3\n", "port/feld: unknown key"},
    {"UnknownGroup", "[ports]\nfield=3\n", "ports/field: unknown key"},
    {"KeyOutsideAGroup", "field=3\n", "field: unknown key"},
    {"UnknownBrokerKey", "[mqtt]\nhots=broker\n", "mqtt/hots: unknown key"},
    {"UnknownKeyInRussian", "[window]\nlanguage=ru\n[station]\nnmae=x\n",
     "station/nmae: неизвестный ключ"},
    {"SpeedNotANumber", "[port]\nspeed=fast\n",
     "port/speed: 'fast' is not a valid integer value"},
    {"DataBitsTooBig", "[port]\ndataBits=99999999999\n",
     "port/dataBits: '99999999999' is not a valid integer value"},
    {"NegativePeriod", "[save]\nautoSavePeriod=-1\n",
     "save/autoSavePeriod: The auto-save period -1 s is out of range (0 to "
     "2147483 s)"},
    {"NameIsAList", "[relays]\ninput3=a, b\n",
     "relays/input3: is not one text (a list or another kind)"},
    {"NameIsAnotherType", "[relays]\ninput3=@ByteArray(x)\n",
     "relays/input3: is not one text (a list or another kind)"},
    {"FlagNotAFlag", "[line]\nreconnect=maybe\n",
     "line/reconnect: must be true or false"},
    {"LanguageUnknown", "[window]\nlanguage=de\n",
     "window/language: must be lv, ru or en"},
    {"PortOfTenThousand", "[port]\nfield=" + std::string(10000, '7') + "\n",
     "port/field: is longer than 4096 characters"},
    {"EmptyName", "[station]\nname=\n", "station/name: is empty"},
    {"EmptyPort", "[port]\nfield=\n", "port/field: is empty"},
    {"BlankPortInLatvian", "[window]\nlanguage=lv\n[port]\nfield=\" \"\n",
     "port/field: ir tukšs"},
    {"NameWithControl", "[station]\nname=\"a\\tb\"\n",
     "station/name: holds a control character"},
    {"RelativeLogFolder", "[station]\nlogFolder=logs\n",
     "station/logFolder: is not an absolute path"},
    {"EmptyLogFolder", "[station]\nlogFolder=\n",
     "station/logFolder: is empty"},
    {"LogFolderUnderAFile", "",
     "station/logFolder: the folder cannot be made: Not a directory",
     [](const fs::path& f) {
       // "plain" is a file, so no folder can be made below it; the system's reason, "Not a
       // directory", ends the message.
       WriteFile(f / "plain", "x");
       WriteFile(f / "pump.ini", "[station]\nlogFolder=" +
                                     (f / "plain" / "logs").string() + "\n");
       return f / "pump.ini";
     }},
    // The levels made on the way go again.
    {"LogFolderNameTooLong", "",
     "station/logFolder: the folder cannot be made: File name too long",
     [](const fs::path& f) {
       // 300 characters exceed the 255 bytes that common Linux file systems allow for one name,
       // while "a" and "b" can be made. The failure therefore comes at the last level, and the
       // comparison of trees catches an "a" or "a/b" left behind.
       WriteFile(f / "pump.ini",
                 "[station]\nlogFolder=" +
                     (f / "a" / "b" / std::string(300, 'c')).string() + "\n");
       return f / "pump.ini";
     }},
    {"BrokerPort", "[mqtt]\nenabled=true\nport=abc\n",
     "mqtt/port: The MQTT setting port is not a port number (1 to 65535): "
     "\"abc\"."},
    {"BrokerStationNotATopicLevel",
     "[mqtt]\nenabled=true\n[station]\nname=a/b\n",
     "mqtt/station: The MQTT setting station (\"a/b\") may not be empty and "
     "may not hold +, #, / or a NUL character."},
};
INSTANTIATE_TEST_SUITE_P(Files, RefusesTheFile, ::testing::ValuesIn(kBad),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
