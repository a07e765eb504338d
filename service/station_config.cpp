#include "service/station_config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <system_error>
#include <vector>

#include "i18n/format.h"
#include "i18n/service_texts.h"
#include "service/writable_folder.h"
#include "station/int_conversion.h"

namespace service {

namespace {

// A configuration file larger than this is not one.
constexpr qint64 kLargestFile = 1 << 20;

using settings_schema::Kind;
using settings_schema::Owner;

// The first problem found ends the reading.
struct Problem {
  std::string key;
  std::string why;
};

// The broker client's keys, read by its own reader.
constexpr const char* kMqttKeys[] = {
    mqtt::key::kEnabled,       mqtt::key::kHost,
    mqtt::key::kPort,          mqtt::key::kPrefix,
    mqtt::key::kStation,       mqtt::key::kCaFile,
    mqtt::key::kCertFile,      mqtt::key::kKeyFile,
    mqtt::key::kUser,          mqtt::key::kPasswordFile,
    mqtt::key::kHomeAssistant, mqtt::key::kTlsUseSystemStore};

QString MqttKey(const char* name) {
  return QLatin1String(mqtt::key::kGroup) + u'/' + QLatin1String(name);
}

class Reader {
 public:
  Reader(QSettings& settings, i18n::Language language)
      : settings_(settings), language_(language) {}

  const std::optional<Problem>& problem() const { return problem_; }

  // A text of at most `longest` characters, without control characters
  // where `plain` asks for it.
  void Text(const QString& key, QString& value,
            int longest = settings_schema::kLongestText, bool plain = false) {
    if (problem_) return;
    const QVariant v = settings_.value(key);
    if (!v.isValid()) return;
    // An unquoted comma makes a list, "@..." another type: not a text.
    if (v.typeId() != QMetaType::QString) {
      return Fail(key, i18n::ConfigNotTextText[language_]);
    }
    const QString text = v.toString();
    if (text.size() > longest) {
      return Fail(key, i18n::FormatText(i18n::ConfigTooLongFormat[language_],
                                        {std::to_string(longest)}));
    }
    if (plain) {
      for (QChar c : text) {
        if (c.category() == QChar::Other_Control) {
          return Fail(key, i18n::ConfigControlCharacterText[language_]);
        }
      }
    }
    value = text;
  }
  // A text the window's integer rule reads, and what else `check` asks.
  void Integer(const QString& key, QString& value,
               const std::function<void(std::int32_t)>& check = {}) {
    QString text = value;
    Text(key, text);
    if (problem_) return;
    try {
      const std::int32_t n = StrToInt(text.toStdString());
      if (check) check(n);
    } catch (const std::exception& e) {
      return Fail(key, e.what());
    }
    value = text;
  }
  void Flag(const QString& key, bool& value) {
    if (problem_) return;
    // A file written by this process is read back from QSettings' cache,
    // the flag still a bool.
    const QVariant v = settings_.value(key);
    if (v.typeId() == QMetaType::Bool) {
      value = v.toBool();
      return;
    }
    QString text;
    if (!TextThere(key, text)) return;
    if (const std::optional<bool> flag = settings_schema::FlagOfText(text)) {
      value = *flag;
    } else {
      Fail(key, i18n::ConfigNotFlagText[language_]);
    }
  }
  // A key of the schema, by its kind and checks, into its field.
  void StationKey(const settings_schema::Key& key, StationSettings& s) {
    switch (key.kind) {
      case Kind::kText:
        Text(key.name, settings_schema::TextOf(s, key), key.longest, key.plain);
        break;
      case Kind::kNumber:
        Integer(key.name, settings_schema::TextOf(s, key), [&](std::int32_t n) {
          if (key.checkNumber) key.checkNumber(n, language_);
        });
        break;
      case Kind::kFlag:
        Flag(key.name, s.*key.flag);
        break;
      case Kind::kLanguage:  // read first, on its own
      case Kind::kList:
        break;
    }
  }
  void Fail(const QString& key, std::string_view why) {
    if (!problem_) problem_ = Problem{key.toStdString(), std::string(why)};
  }

 private:
  bool TextThere(const QString& key, QString& text) {
    QString value;
    const bool there = settings_.contains(key);
    Text(key, value);
    if (problem_ || !there) return false;
    text = value;
    return true;
  }

  QSettings& settings_;
  i18n::Language language_;
  std::optional<Problem> problem_;
};

// The key a problem of the broker's group is about; a rule between keys
// names the key that is missing.
const char* MqttProblemKey(const mqtt::Problem& p) {
  if (!p.key.isEmpty()) {
    for (const char* name : kMqttKeys) {
      if (p.key == QLatin1String(name)) return name;
    }
  }
  switch (p.kind) {
    case mqtt::Problem::kEmptyHost:
      return mqtt::key::kHost;
    case mqtt::Problem::kCertWithoutKey:
      return mqtt::key::kKeyFile;
    case mqtt::Problem::kCertWithoutCa:
      return mqtt::key::kCaFile;
    case mqtt::Problem::kPasswordWithoutUser:
      return mqtt::key::kUser;
    default:
      return mqtt::key::kEnabled;
  }
}

// Every key the file may hold: the schema's (the plant view's too, in the
// window's own file, which a user's service may run on: known, and not the
// station's) and the broker client's.
QStringList KnownKeys() {
  QStringList keys;
  for (const settings_schema::Key& key : settings_schema::Keys()) {
    keys << key.name;
  }
  for (const char* name : kMqttKeys) {
    keys << MqttKey(name);
  }
  return keys;
}

// Makes the log folder when it is missing; a problem when it cannot be
// made or written. A folder that cannot be made leaves none of the levels
// made on the way.
std::optional<std::string> PrepareLogFolder(const std::filesystem::path& folder,
                                            i18n::Language language) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
    if (std::filesystem::exists(std::filesystem::symlink_status(p, error)) ||
        p == p.parent_path()) {
      break;
    }
    missing.push_back(p);
  }
  std::vector<std::filesystem::path> made;
  for (auto p = missing.rbegin(); p != missing.rend() && !error; ++p) {
    if (std::filesystem::create_directory(*p, error)) made.push_back(*p);
  }
  if (!error && !std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    for (auto p = made.rbegin(); p != made.rend(); ++p) {
      std::error_code ignored;
      std::filesystem::remove(*p, ignored);
    }
    return i18n::FormatText(i18n::ConfigFolderCannotBeMadeFormat[language],
                            {error.message()});
  }
  if (const auto why = FolderNotWritable(folder)) {
    return i18n::FormatText(i18n::ConfigFolderNotWritableFormat[language],
                            {*why});
  }
  return std::nullopt;
}

}  // namespace

ConfigReading ReadStationConfig(const QString& file,
                                const std::filesystem::path& defaultLogFolder) {
  i18n::Language language = i18n::lgEnglish;  // till the file names one
  const std::string name = QDir::toNativeSeparators(file).toStdString();
  auto refuse = [&](const std::string& key, std::string_view why) {
    return ConfigReading{std::nullopt,
                         i18n::FormatText(i18n::ConfigProblemFormat[language],
                                          {name, key, why})};
  };
  const std::string fileWord(i18n::ConfigFileWord[language]);

  // Only a plain file is read: a FIFO would block the start, a device or a
  // folder is no configuration.
  const QFileInfo info(file);
  if (info.exists() && !info.isFile()) {
    return refuse(fileWord, i18n::ConfigNotPlainFileText[language]);
  }
  QFile probe(file);
  if (!probe.open(QIODevice::ReadOnly)) {
    const std::string reason = info.exists() || info.isSymLink()
                                   ? probe.errorString().toStdString()
                                   : std::strerror(ENOENT);
    return refuse(
        fileWord,
        i18n::FormatText(i18n::ConfigCannotReadFormat[language], {reason}));
  }
  if (probe.size() > kLargestFile) {
    return refuse(fileWord, i18n::ConfigTooLargeText[language]);
  }
  probe.close();

  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    return refuse(fileWord, i18n::ConfigNotIniText[language]);
  }

  // The language first: every later line is told in it.
  StationConfig config;
  StationSettings& c = config.settings;
  c = DesignerSettings();
  const QString& languageKey = settings_schema::kLanguageKey;
  {
    Reader read(settings, language);
    QString code;
    read.Text(languageKey, code);
    if (read.problem()) return refuse(read.problem()->key, read.problem()->why);
    if (settings.contains(languageKey)) {
      const auto l = settings_schema::LanguageOfCode(code);
      if (!l)
        return refuse(languageKey.toStdString(),
                      i18n::ConfigNotLanguageText[language]);
      language = *l;
      c.language = *l;
    }
  }

  const QStringList known = KnownKeys();
  for (const QString& key : settings.allKeys()) {
    if (!known.contains(key)) {
      return refuse(key.toStdString(), i18n::ConfigUnknownKeyText[language]);
    }
  }

  Reader read(settings, language);
  std::map<QString, const settings_schema::Key*> serviceKeys;
  for (const settings_schema::Key& key : settings_schema::Keys()) {
    if (key.owner == Owner::kStation) read.StationKey(key, c);
    if (key.owner == Owner::kService) serviceKeys[key.name] = &key;
  }
  // "COM" alone opens nothing: a station needs its port named.
  const QString portKey = QStringLiteral("port/field");
  if (!read.problem() && c.port.trimmed().isEmpty()) {
    read.Fail(portKey, i18n::ConfigEmptyText[language]);
  }

  const QString& nameKey = settings_schema::kStationNameKey;
  const settings_schema::Key& nameRule = *serviceKeys.at(nameKey);
  config.name = info.completeBaseName();
  read.Text(nameKey, config.name, nameRule.longest, nameRule.plain);
  if (!read.problem() && config.name.trimmed().isEmpty()) {
    read.Fail(nameKey, i18n::ConfigEmptyText[language]);
  }

  const QString& folderKey = settings_schema::kLogFolderKey;
  const settings_schema::Key& folderRule = *serviceKeys.at(folderKey);
  QString folder;
  read.Text(folderKey, folder, folderRule.longest, folderRule.plain);
  if (read.problem()) return refuse(read.problem()->key, read.problem()->why);
  if (settings.contains(folderKey)) {
    if (folder.isEmpty()) {
      return refuse(folderKey.toStdString(), i18n::ConfigEmptyText[language]);
    }
    config.logFolder = std::filesystem::path(folder.toStdString());
    if (!config.logFolder.is_absolute()) {
      return refuse(folderKey.toStdString(),
                    i18n::ConfigNotAbsoluteText[language]);
    }
  } else {
    config.logFolder = defaultLogFolder;
  }

  // The broker's client: its own reader, and its own rules once enabled.
  // Its station id is the station's name unless the group names another.
  mqtt::LoadedConfig broker = mqtt::ReadConfig(settings);
  if (!settings.contains(MqttKey(mqtt::key::kStation))) {
    broker.config.station = config.name;
  }
  std::vector<mqtt::Problem> problems = broker.problems;
  if (problems.empty() && broker.config.enabled) {
    problems = mqtt::Validate(broker.config);
  }
  if (!problems.empty()) {
    const mqtt::Problem& p = problems.front();
    return refuse(MqttKey(MqttProblemKey(p)).toStdString(),
                  mqtt::ProblemText(language, p));
  }
  config.mqtt = broker.config;

  // Last: the only thing the reading makes.
  if (const auto why = PrepareLogFolder(config.logFolder, language)) {
    return refuse(folderKey.toStdString(), *why);
  }
  return ConfigReading{config, {}};
}

}  // namespace service
