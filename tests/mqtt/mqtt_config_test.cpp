/*
 * Checks how stored settings become an MQTT configuration and which configurations are turned
 * down, without contacting a broker. Read feeds a map of keys to ReadConfig, which reports values
 * of the wrong kind and keeps their defaults. Validate then judges the finished configuration:
 * topic parts, rules between keys, and the files it names, which Write creates with chosen
 * permissions. ProblemText puts each problem into words, and the tests hold it to naming the
 * setting or file without giving away a password.
 */
#include "mqtt/mqtt_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSettings>
#include <QSysInfo>
#include <filesystem>

#include "mqtt/topics.h"
#include "tests/support/temp_folder.h"

namespace {

using mqtt::Config;
using mqtt::Problem;
using ::testing::HasSubstr;
using ::testing::Not;

// A key not in the map yields an invalid QVariant, as QSettings does for a missing key. An empty
// string is different: it counts as given, and homeAssistant="" is a bad flag. "host-a" stands in
// for the machine's name as the default station.
mqtt::LoadedConfig Read(const QMap<QString, QVariant>& keys) {
  return mqtt::ReadConfig([&](const QString& key) { return keys.value(key); },
                          QStringLiteral("host-a"));
}

// Permissions come last, since a file made owner_read first could not be opened for writing.
// EXPECT is used because ASSERT cannot return from a function with a result.
QString Write(const std::filesystem::path& path, const QByteArray& content,
              std::filesystem::perms perms) {
  QFile file(QString::fromStdString(path.string()));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  file.close();
  std::filesystem::permissions(path, perms);
  return file.fileName();
}

TEST(MqttConfigTest, MissingKeysGiveTheDefaults) {
  const mqtt::LoadedConfig loaded = Read({});
  EXPECT_TRUE(loaded.problems.empty());
  const Config& c = loaded.config;
  EXPECT_FALSE(c.enabled);
  EXPECT_EQ(c.host, u"localhost");
  EXPECT_EQ(c.effectivePort(), 1883);
  EXPECT_EQ(c.prefix, u"relay-monitor");
  EXPECT_EQ(c.station, u"host-a");
  EXPECT_FALSE(c.tls());
  EXPECT_FALSE(c.homeAssistant);
  EXPECT_EQ(c.keepDays, 7);
  EXPECT_EQ(c.outboxMegabytes, 64);
  // The defaults must also pass the second stage, or a station without any settings would start
  // with problems.
  EXPECT_TRUE(mqtt::Validate(c).empty());
}

TEST(MqttConfigTest, TlsComesWithACaFileAndMovesTheDefaultPort) {
  // Validate is not run here, so the CA file need not exist; naming it is enough to turn TLS on.
  EXPECT_EQ(Read({{"caFile", "/etc/ca.pem"}}).config.effectivePort(), 8883);
  EXPECT_EQ(Read({{"caFile", "/etc/ca.pem"}, {"port", "9999"}})
                .config.effectivePort(),
            9999);
  // The system's authorities alone are TLS too.
  const Config system = Read({{"tlsUseSystemStore", "true"}}).config;
  EXPECT_TRUE(system.tls());
  EXPECT_EQ(system.effectivePort(), 8883);
  // Spaces around the number are dropped before it is parsed.
  EXPECT_EQ(Read({{"port", " 1884 "}}).config.brokerName(), u"localhost:1884");
  // An IPv6 address gets brackets, or its own colons would run into the one before the port.
  EXPECT_EQ(Read({{"host", "::1"}}).config.brokerName(), u"[::1]:1883");
}

TEST(MqttConfigTest, ValuesOfTheWrongKindAreProblemsAndKeepTheDefault) {
  struct Case {
    const char* key;
    const char* value;
    Problem::Kind kind;
  };
  // One row per bad value, each giving exactly one problem. 65536 is one past the highest port,
  // and an empty text is a wrong value rather than a missing key.
  const Case cases[] = {
      {"enabled", "maybe", Problem::kBadFlag},
      {"homeAssistant", "", Problem::kBadFlag},
      {"tlsUseSystemStore", "sometimes", Problem::kBadFlag},
      {"port", "0", Problem::kBadPort},
      {"port", "65536", Problem::kBadPort},
      {"port", "18x3", Problem::kBadPort},
      {"keepDays", "0", Problem::kBadCount},
      {"keepDays", "a week", Problem::kBadCount},
      {"outboxMegabytes", "-5", Problem::kBadCount},
      {"deviceClass3", "Door!", Problem::kBadDeviceClass},
      {"deviceClass16", "", Problem::kBadDeviceClass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const mqtt::LoadedConfig loaded =
        Read({{QLatin1String(c.key), QLatin1String(c.value)}});
    ASSERT_EQ(loaded.problems.size(), 1u);
    EXPECT_EQ(loaded.problems[0].kind, c.kind);
    EXPECT_EQ(loaded.problems[0].key, QLatin1String(c.key));
    // Comparing the whole configuration shows that the bad value reached no field, not just that
    // its own field kept the default.
    EXPECT_EQ(loaded.config, Read({}).config);
  }
}

TEST(MqttConfigTest, ReadsTheGroupOfARealSettingsFile) {
  TempFolder folder;
  const QString file =
      QString::fromStdString((folder.path() / "relay-monitor.ini").string());
  {
    // The inner scope closes the file, so its content is written out before QSettings reads it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[port]\nfield=3\n"
        "[mqtt]\nenabled=true\nhost=broker.plant\nprefix=plant\n"
        "station=line-7\nhomeAssistant=true\nuser=station7\n");
  }
  QSettings settings(file, QSettings::IniFormat);
  const mqtt::LoadedConfig loaded = mqtt::ReadConfig(settings);
  EXPECT_TRUE(loaded.problems.empty());
  EXPECT_TRUE(loaded.config.enabled);
  EXPECT_EQ(loaded.config.host, u"broker.plant");
  EXPECT_EQ(loaded.config.prefix, u"plant");
  EXPECT_EQ(loaded.config.station, u"line-7");
  EXPECT_EQ(loaded.config.user, u"station7");
  EXPECT_TRUE(loaded.config.homeAssistant);
  // A group left open would put its prefix before every key the caller reads afterwards.
  EXPECT_EQ(settings.group(), QString());  // left as found

  // No such file exists, so there are no keys and the station falls back to the machine's name.
  QSettings empty(file + ".none", QSettings::IniFormat);
  EXPECT_EQ(mqtt::ReadConfig(empty).config.station,
            QSysInfo::machineHostName());
}

TEST(MqttConfigTest, StationAndPrefixMustBeOneTopicLevel) {
  // The explicit length of 3 keeps the NUL inside the last text.
  const QString bad[] = {
      "",     "+",    "#",        "a/b",
      "st+1", "st#1", "/station", QString::fromUtf16(u"a\0b", 3)};
  for (const QString& text : bad) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_FALSE(mqtt::IsTopicLevel(text));
    for (const char* key : {"station", "prefix"}) {
      // Starting from valid defaults and spoiling one field is what makes a single problem the
      // right count below.
      Config c = Read({}).config;
      (QLatin1String(key) == u"station" ? c.station : c.prefix) = text;
      const std::vector<Problem> problems = mqtt::Validate(c);
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0].kind, Problem::kBadTopicPart);
      EXPECT_EQ(problems[0].key, QLatin1String(key));
      // The message names the key, and a NUL shows as an escape.
      const std::string text_en =
          mqtt::ProblemText(i18n::lgEnglish, problems[0]);
      EXPECT_THAT(text_en, HasSubstr(key));
      EXPECT_EQ(text_en.find('\0'), std::string::npos);
    }
  }
  EXPECT_TRUE(mqtt::IsTopicLevel(QStringLiteral("line-7")));
  EXPECT_TRUE(mqtt::IsTopicLevel(QStringLiteral("станция 2")));
  EXPECT_THAT(
      mqtt::ProblemText(i18n::lgEnglish, {Problem::kBadTopicPart, "station",
                                          QString::fromUtf16(u"a\0b", 3)}),
      HasSubstr("a\\x00b"));
}

TEST(MqttConfigTest, TopicNamesFollowPrefixAndStation) {
  const mqtt::Topics t(QStringLiteral("plant"), QStringLiteral("line-7"));
  EXPECT_EQ(t.status(), u"plant/line-7/status");
  EXPECT_EQ(t.line(), u"plant/line-7/line");
  EXPECT_EQ(t.input(1), u"plant/line-7/input/1");
  EXPECT_EQ(t.input(16), u"plant/line-7/input/16");
  EXPECT_EQ(t.event(), u"plant/line-7/event");
  EXPECT_EQ(t.dump(), u"plant/line-7/dump");
  // Discovery topics lie outside the station's own prefix, so station and input number are joined
  // into one level, "line-7_3", to keep stations apart.
  EXPECT_EQ(t.discovery(3), u"homeassistant/binary_sensor/line-7_3/config");
  // Needs no station. The "#" takes in every level below the prefix, which is one reason a prefix
  // may not contain wildcards itself.
  EXPECT_EQ(mqtt::Topics::AllStations(QStringLiteral("plant")), u"plant/#");
}

TEST(MqttConfigTest, RulesBetweenKeysAndFilesThatCannotBeRead) {
  TempFolder folder;
  // One file serves as CA, certificate and key. Its content is just "x" and Validate still accepts
  // it below, so this stage asks whether a file can be read, not whether it holds a certificate.
  const QString ca =
      Write(folder.path() / "ca.pem", "x", std::filesystem::perms::owner_read);
  const QString missing =
      QString::fromStdString((folder.path() / "none.pem").string());
  struct Case {
    const char* name;
    QMap<QString, QVariant> keys;
    Problem::Kind kind;
  };
  // Each row breaks one rule and satisfies the others: "cert without key" names a CA file so that
  // kCertWithoutCa does not come as well. A host of one space counts as empty.
  const Case cases[] = {
      {"empty host", {{"host", " "}}, Problem::kEmptyHost},
      {"cert without key",
       {{"caFile", ca}, {"certFile", ca}},
       Problem::kCertWithoutKey},
      {"cert without ca",
       {{"certFile", ca}, {"keyFile", ca}},
       Problem::kCertWithoutCa},
      {"missing ca", {{"caFile", missing}}, Problem::kTlsFileUnreadable},
      {"password without user",
       {{"passwordFile",
         Write(folder.path() / "pw", "s", std::filesystem::perms::owner_read)}},
       Problem::kPasswordWithoutUser},
      {"missing password file",
       {{"user", "u"}, {"passwordFile", missing}},
       Problem::kPasswordFileUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Problem> problems = mqtt::Validate(Read(c.keys).config);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, c.kind);
  }
  // The counterpart to the rows above: the same file passes once no rule between keys is broken.
  EXPECT_TRUE(mqtt::Validate(Read({{"caFile", ca}}).config).empty());
  // A client certificate with the system's authorities alone.
  EXPECT_TRUE(mqtt::Validate(Read({{"tlsUseSystemStore", "true"},
                                   {"certFile", ca},
                                   {"keyFile", ca}})
                                 .config)
                  .empty());
}

TEST(MqttConfigTest, APasswordFileOthersCanReadIsRefusedWithoutReadingIt) {
  TempFolder folder;
  using std::filesystem::perms;
  // The read right for others is what exposes the file; the group's alone is allowed, as the
  // second file below shows.
  const QString open = Write(folder.path() / "open", "s3cret\n",
                             perms::owner_read | perms::owner_write |
                                 perms::group_read | perms::others_read);
  Problem problem{};
  EXPECT_FALSE(mqtt::ReadPasswordFile(open, problem));
  EXPECT_EQ(problem.kind, Problem::kPasswordFileExposed);
  const std::vector<Problem> problems =
      mqtt::Validate(Read({{"user", "u"}, {"passwordFile", open}}).config);
  ASSERT_EQ(problems.size(), 1u);
  // Validate has to report the same kind, key and value as ReadPasswordFile, so the operator gets
  // one message whichever finds it.
  EXPECT_EQ(problems[0], problem);
  for (int l = 0; l < i18n::kLanguageCount; ++l) {
    const std::string text =
        mqtt::ProblemText(static_cast<i18n::Language>(l), problem);
    // The path must appear so the operator knows which file to change, while the content must not.
    EXPECT_THAT(text, HasSubstr(open.toStdString()));
    EXPECT_THAT(text, Not(HasSubstr("s3cret")));
  }

  // The owner's (and the group's) file is read: its first line, without
  // the line end.
  const QString own = Write(folder.path() / "own", "s3cret\r\nrest\n",
                            perms::owner_read | perms::group_read);
  // The variable still holds the earlier problem, so success is judged by the optional alone.
  const std::optional<QByteArray> password =
      mqtt::ReadPasswordFile(own, problem);
  ASSERT_TRUE(password);
  // Both characters of the "\r\n" are gone, and "rest" on the second line is not part of the
  // password.
  EXPECT_EQ(*password, "s3cret");
  EXPECT_TRUE(
      mqtt::Validate(Read({{"user", "u"}, {"passwordFile", own}}).config)
          .empty());
}

TEST(MqttConfigTest, EveryProblemHasItsTextInEveryLanguage) {
  // Walks the enum by number, which relies on kBadFlag being first and kTlsNotBuilt last. A kind
  // added after the last one is covered only when this bound moves with it.
  for (int kind = Problem::kBadFlag; kind <= Problem::kTlsNotBuilt; ++kind) {
    for (int l = 0; l < i18n::kLanguageCount; ++l) {
      const std::string text =
          mqtt::ProblemText(static_cast<i18n::Language>(l),
                            {static_cast<Problem::Kind>(kind), "port", "v"});
      EXPECT_FALSE(text.empty()) << kind << " " << l;
      // A "%s" still in the text would mean a placeholder that was never filled in.
      EXPECT_EQ(text.find("%s"), std::string::npos) << kind << " " << l;
    }
  }
}

// A build whose libmosquitto has no TLS names the setting it cannot use,
// in every language, and never its file's name as if it were unreadable.
TEST(MqttConfigTest, ATlsSettingWithoutTlsNamesTheSettingAndTls) {
  for (int l = 0; l < i18n::kLanguageCount; ++l) {
    // The file name is passed in as the value on purpose, so that its absence from the text proves
    // something.
    const std::string text =
        mqtt::ProblemText(static_cast<i18n::Language>(l),
                          {Problem::kTlsNotBuilt, "keyFile", "C:/k.pem"});
    EXPECT_THAT(text, HasSubstr("keyFile")) << l;
    EXPECT_THAT(text, HasSubstr("TLS")) << l;
    EXPECT_THAT(text, Not(HasSubstr("C:/k.pem"))) << l;
  }
}

}  // namespace
