/*
 * Turns the INI file into a RecorderConfig, or into one line naming the file, the key and the
 * problem. ReadRecorderConfig starts from the defaults, checks that the path opens as a plain file
 * of bounded size, then lets QSettings parse it. The language is read first because later messages
 * use it, and unknown keys are refused before the other values are read. The [recorder] values are
 * checked here, the broker's group by mqtt::ReadConfig and mqtt::Validate. The first problem ends
 * the reading.
 */
#include "recorder/recorder_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <cerrno>
#include <cstring>

#include "i18n/format.h"
#include "i18n/recorder_texts.h"
#include "i18n/service_texts.h"
#include "recorder/http_listen.h"

namespace recorder {

namespace {

// 1,048,576 bytes; a file of exactly this size still passes, since the test is for larger.
constexpr qint64 kLargestFile = 1 << 20;

// The broker's keys that mean something to a client that only records.
constexpr const char* kMqttKeys[] = {
    mqtt::key::kHost,   mqtt::key::kPort,        mqtt::key::kPrefix,
    mqtt::key::kCaFile, mqtt::key::kCertFile,    mqtt::key::kKeyFile,
    mqtt::key::kUser,   mqtt::key::kPasswordFile};
// A new [recorder] key must be listed here as well as read below, or ReadRecorderConfig refuses
// the file for an unknown key.
constexpr const char* kRecorderKeys[] = {
    "database",    "keepDays", "listen",         "clientId", "soeWindow",
    "maxStations", "language", "tlsCertificate", "tlsKey",   "accounts"};

QString MqttKey(const char* name) {
  return QLatin1String(mqtt::key::kGroup) + u'/' + QLatin1String(name);
}
QString RecorderKey(const char* name) {
  return QStringLiteral("recorder/") + QLatin1String(name);
}

// Gives one of kMqttKeys to name in the message. A problem that carries a known key keeps it;
// otherwise its kind decides, so a certificate without a key points to the key file's entry, and a
// kind not listed falls back to the host.
const char* MqttProblemKey(const mqtt::Problem& p) {
  for (const char* name : kMqttKeys)
    if (p.key == QLatin1String(name)) return name;
  switch (p.kind) {
    case mqtt::Problem::kEmptyHost:
      return mqtt::key::kHost;
    case mqtt::Problem::kCertWithoutKey:
      return mqtt::key::kKeyFile;
    case mqtt::Problem::kCertWithoutCa:
      return mqtt::key::kCaFile;
    case mqtt::Problem::kPasswordWithoutUser:
      return mqtt::key::kUser;
    case mqtt::Problem::kBadTopicPart:
      return mqtt::key::kPrefix;
    default:
      return mqtt::key::kHost;
  }
}

}  // namespace

std::string DefaultDatabase() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME counts as unset, as the XDG rules ask; otherwise the database's
  // place would depend on the working directory.
  if (state.isEmpty() || !QDir::isAbsolutePath(state))
    state = QDir::homePath() + QStringLiteral("/.local/state");
  return (state + QStringLiteral("/relay-recorder/plant.sqlite")).toStdString();
}

RecorderConfigReading ReadRecorderConfig(const QString& file) {
  RecorderConfig config;
  config.database = DefaultDatabase();
  config.clientId =
      QStringLiteral("relay-recorder-") + QSysInfo::machineHostName();
  config.mqtt.enabled = true;
  if (file.isEmpty()) return {config, {}};

  i18n::Language language = i18n::lgEnglish;
  const std::string name = file.toStdString();
  // Holds language by reference, so the same lambda answers in English until the file's language
  // is known and in that language afterwards.
  auto refuse = [&](const std::string& key, std::string_view why) {
    return RecorderConfigReading{
        std::nullopt, i18n::FormatText(i18n::ConfigProblemFormat[language],
                                       {name, key, why})};
  };
  const std::string fileWord(i18n::ConfigFileWord[language]);
  const QFileInfo info(file);
  if (info.exists() && !info.isFile())
    return refuse(fileWord, i18n::ConfigNotPlainFileText[language]);
  // QSettings reports no error for a file that does not exist, so the file is opened by hand
  // first; otherwise a mistyped path would look like an empty file.
  QFile probe(file);
  if (!probe.open(QIODevice::ReadOnly)) {
    const std::string reason = info.exists() || info.isSymLink()
                                   ? probe.errorString().toStdString()
                                   : std::strerror(ENOENT);
    return refuse(
        fileWord,
        i18n::FormatText(i18n::ConfigCannotReadFormat[language], {reason}));
  }
  if (probe.size() > kLargestFile)
    return refuse(fileWord, i18n::ConfigTooLargeText[language]);
  probe.close();
  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError)
    return refuse(fileWord, i18n::ConfigNotIniText[language]);

  // A text value, or a problem.
  auto text = [&](const QString& key,
                  QString& value) -> std::optional<std::string> {
    // An absent key is no problem and leaves value as it was, so callers keep their default.
    // QSettings reads an unquoted a,b in an INI file as a string list, which the type test
    // refuses.
    const QVariant v = settings.value(key);
    if (!v.isValid()) return std::nullopt;
    if (v.typeId() != QMetaType::QString)
      return std::string(i18n::ConfigNotTextText[language]);
    if (v.toString().size() > 4096)
      return i18n::FormatText(i18n::ConfigTooLongFormat[language], {"4096"});
    value = v.toString();
    return std::nullopt;
  };

  // The language first: every later line is told in it.
  const QString languageKey = RecorderKey("language");
  if (settings.contains(languageKey)) {
    QString code;
    if (auto why = text(languageKey, code))
      return refuse(languageKey.toStdString(), *why);
    // The index becomes the enum value, so the codes must stand in the order of i18n::Language:
    // "ru" at 1 gives the language whose value is 1.
    const char* codes[] = {"lv", "ru", "en"};
    bool found = false;
    for (int l = 0; l < i18n::kLanguageCount; ++l) {
      if (code.trimmed() == QLatin1String(codes[l])) {
        language = static_cast<i18n::Language>(l);
        found = true;
      }
    }
    if (!found)
      return refuse(languageKey.toStdString(),
                    i18n::ConfigNotLanguageText[language]);
    config.language = language;
  }

  QStringList known;
  for (const char* k : kMqttKeys) known << MqttKey(k);
  for (const char* k : kRecorderKeys) known << RecorderKey(k);
  // A misspelt keepDay is refused here instead of leaving keepDays at 400 unnoticed.
  for (const QString& key : settings.allKeys()) {
    if (!known.contains(key))
      return refuse(key.toStdString(), i18n::ConfigUnknownKeyText[language]);
  }

  auto wholeNumber = [&](const char* k, int low, int high,
                         int& value) -> std::optional<RecorderConfigReading> {
    const QString key = RecorderKey(k);
    QString t;
    if (auto why = text(key, t)) return refuse(key.toStdString(), *why);
    // Absent and good both return nullopt. An absent key must leave here, because its empty t
    // would fail as a number, as a key written with an empty value does.
    if (!settings.contains(key)) return std::nullopt;
    bool ok = false;
    const qlonglong n = t.trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high)
      return refuse(
          key.toStdString(),
          i18n::FormatText(i18n::RecorderNotWholeNumberFormat[language],
                           {std::to_string(low), std::to_string(high)}));
    value = int(n);
    return std::nullopt;
  };
  if (auto r = wholeNumber("keepDays", 1, 36500, config.keepDays)) return *r;
  if (auto r = wholeNumber("maxStations", 1, 1'000'000, config.maxStations))
    return *r;

  const QString databaseKey = RecorderKey("database");
  QString database;
  if (auto why = text(databaseKey, database))
    return refuse(databaseKey.toStdString(), *why);
  if (settings.contains(databaseKey)) {
    if (database.trimmed().isEmpty())
      return refuse(databaseKey.toStdString(), i18n::ConfigEmptyText[language]);
    config.database = database.toStdString();
  }
  const QString listenKey = RecorderKey("listen");
  if (auto why = text(listenKey, config.listen))
    return refuse(listenKey.toStdString(), *why);
  if (!config.listen.isEmpty()) {
    std::string why;
    if (!ParseListen(config.listen.toStdString(), why))
      return refuse(listenKey.toStdString(),
                    std::string(i18n::RecorderNotListenText[language]));
  }
  for (auto [name, value] :
       {std::pair{"tlsCertificate", &config.tlsCertificate},
        std::pair{"tlsKey", &config.tlsKey},
        std::pair{"accounts", &config.accounts}}) {
    const QString key = RecorderKey(name);
    if (auto why = text(key, *value)) return refuse(key.toStdString(), *why);
  }
  // Exactly one of the two set is the error, and the empty one is named: a certificate alone is
  // reported at tlsKey.
  if (config.tlsCertificate.isEmpty() != config.tlsKey.isEmpty())
    return refuse(
        RecorderKey(config.tlsKey.isEmpty() ? "tlsKey" : "tlsCertificate")
            .toStdString(),
        std::string(i18n::RecorderTlsPairText[language]));
  const QString idKey = RecorderKey("clientId");
  if (settings.contains(idKey)) {
    QString id;
    if (auto why = text(idKey, id)) return refuse(idKey.toStdString(), *why);
    // MQTT 3.1.1 allows 23 bytes for certain; Mosquitto takes more.
    if (id.trimmed().isEmpty())
      return refuse(idKey.toStdString(), i18n::ConfigEmptyText[language]);
    // Counted in UTF-8 bytes, not letters: 200 Cyrillic letters take 400 bytes and are refused.
    if (id.toUtf8().size() > 255)
      return refuse(
          idKey.toStdString(),
          i18n::FormatText(i18n::ConfigTooLongFormat[language], {"255"}));
    config.clientId = id;
  }
  const QString windowKey = RecorderKey("soeWindow");
  if (settings.contains(windowKey)) {
    QString t;
    if (auto why = text(windowKey, t))
      return refuse(windowKey.toStdString(), *why);
    bool ok = false;
    const double seconds = t.trimmed().toDouble(&ok);
    if (!ok || !(seconds >= 0.001) || seconds > 3600)
      return refuse(windowKey.toStdString(),
                    i18n::FormatText(i18n::RecorderNotSecondsFormat[language],
                                     {"0.001", "3600"}));
    // Rounds to the nearest millisecond: 0.0126 s gives 12.6 + 0.5 = 13.1, cut to 13.
    config.soeWindowMs = std::int64_t(seconds * 1000 + 0.5);
  }

  // The broker's group through the stations' own reader and rules.
  mqtt::LoadedConfig broker = mqtt::ReadConfig(settings);
  // Both fields are set before Validate, so the rules judge the configuration that will be
  // returned, whatever the file said about them.
  broker.config.enabled = true;
  broker.config.station = QStringLiteral("relay-recorder");
  std::vector<mqtt::Problem> problems = broker.problems;
  if (problems.empty()) problems = mqtt::Validate(broker.config);
  if (!problems.empty()) {
    const mqtt::Problem& p = problems.front();
    return refuse(MqttKey(MqttProblemKey(p)).toStdString(),
                  mqtt::ProblemText(language, p));
  }
  config.mqtt = broker.config;
  return {config, {}};
}

}  // namespace recorder
