/*
 * Builds one table of setting keys on first use and answers questions from it: the names of one
 * owner's keys and the station's default settings. Station rows carry a member pointer or a relay
 * index, so Defaults can fill a StationSettings by walking the table instead of naming each field.
 * The helpers beside it turn language codes and flag texts into values, giving nullopt for text
 * they don't know, and write lists to QSettings.
 */
#include "station/settings_schema.h"

#include <QSettings>

#include "station/auto_save_period.h"
#include "station/qt_text.h"

namespace settings_schema {

namespace {

// Indexed by the i18n::Language value in both directions, so the order must follow that enum.
const char* const kLanguageCodes[i18n::kLanguageCount] = {"lv", "ru", "en"};

// Start COM applies the same AutoSavePeriodMs rule; here its result is dropped and only the throw
// matters.
void CheckAutoSavePeriod(std::int32_t seconds, i18n::Language language) {
  AutoSavePeriodMs(seconds, language);  // throws what is wrong
}

Key KeyOf(const QString& name, Kind kind, Owner owner) {
  Key key;
  key.name = name;
  key.kind = kind;
  key.owner = owner;
  return key;
}

std::vector<Key> MakeKeys() {
  std::vector<Key> keys;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    Key k = KeyOf(QStringLiteral("relays/input%1").arg(i + 1), Kind::kText,
                  Owner::kStation);
    // Zero-based, while the name counts from one: relays/input1 has relay 0. The text pointer
    // stays null, so TextOf must test relay first.
    k.relay = i;
    k.defaultText = FromUtf8(i18n::DefaultRelayName[i]);
    keys.push_back(k);
  }
  const auto text = [&](const char* name, Kind kind,
                        QString StationSettings::*field, const char* value,
                        void (*check)(std::int32_t, i18n::Language) = nullptr) {
    Key k = KeyOf(QLatin1String(name), kind, Owner::kStation);
    k.text = field;
    k.defaultText = QLatin1String(value);
    k.checkNumber = check;
    keys.push_back(k);
  };
  text("port/field", Kind::kText, &StationSettings::port, "2");
  text("port/speed", Kind::kNumber, &StationSettings::speed, "9600");
  text("port/dataBits", Kind::kNumber, &StationSettings::dataBits, "8");
  text("save/autoSavePeriod", Kind::kNumber, &StationSettings::autoSavePeriod,
       "21600", CheckAutoSavePeriod);
  const auto flag = [&](const char* name, bool StationSettings::*field) {
    Key k = KeyOf(QLatin1String(name), Kind::kFlag, Owner::kStation);
    k.flag = field;
    k.defaultFlag = true;
    keys.push_back(k);
  };
  flag("save/clearAfterSave", &StationSettings::clearAfterSave);
  flag("line/reconnect", &StationSettings::reconnect);
  // Has no member pointer or default in its row; Defaults sets the language itself.
  keys.push_back(KeyOf(kLanguageKey, Kind::kLanguage, Owner::kStation));

  Key name = KeyOf(kStationNameKey, Kind::kText, Owner::kService);
  name.longest = kLongestStationName;
  name.plain = true;
  keys.push_back(name);
  Key folder = KeyOf(kLogFolderKey, Kind::kText, Owner::kService);
  folder.plain = true;
  keys.push_back(folder);

  keys.push_back(KeyOf(kWatchedStationsKey, Kind::kList, Owner::kPlant));
  keys.push_back(KeyOf(kWatchedInputsKey, Kind::kList, Owner::kPlant));
  keys.push_back(KeyOf(kPlantLanguageKey, Kind::kLanguage, Owner::kPlant));
  keys.push_back(KeyOf(kPlantOperatorKey, Kind::kText, Owner::kPlant));
  keys.push_back(KeyOf(kPlantBlinkKey, Kind::kFlag, Owner::kPlant));
  keys.push_back(KeyOf(kPlantSilentAfterKey, Kind::kNumber, Owner::kPlant));
  keys.push_back(KeyOf(kPlantMemoryKey, Kind::kNumber, Owner::kPlant));
  keys.push_back(KeyOf(kPlantStationsKey, Kind::kNumber, Owner::kPlant));
  for (const QString& list : {kPlantAbnormalOnKey, kPlantAbnormalOffKey,
                              kPlantHighInputsKey, kPlantLowInputsKey}) {
    keys.push_back(KeyOf(list, Kind::kList, Owner::kPlant));
  }
  return keys;
}

}  // namespace

const std::vector<Key>& Keys() {
  // Built on the first call and never changed, so references to its keys stay valid.
  static const std::vector<Key> keys = MakeKeys();
  return keys;
}

QStringList KeyNames(Owner owner) {
  QStringList names;
  for (const Key& key : Keys()) {
    if (key.owner == owner) names << key.name;
  }
  return names;
}

QString LanguageCode(i18n::Language language) {
  return QLatin1String(kLanguageCodes[language]);
}

// Surrounding blanks are dropped but case counts: " ru " gives index 1, "RU" gives nullopt.
std::optional<i18n::Language> LanguageOfCode(const QString& text) {
  for (int l = 0; l < i18n::kLanguageCount; ++l) {
    if (text.trimmed() == QLatin1String(kLanguageCodes[l])) {
      return static_cast<i18n::Language>(l);
    }
  }
  return std::nullopt;
}

std::optional<bool> FlagOfText(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == u"true" || t == u"1") return true;
  if (t == u"false" || t == u"0") return false;
  return std::nullopt;
}

StationSettings Defaults() {
  StationSettings s;
  for (const Key& key : Keys()) {
    // Rows of the other owners have a null text pointer and relay -1, so TextOf would go through a
    // null member pointer.
    if (key.owner != Owner::kStation) continue;
    switch (key.kind) {
      case Kind::kText:
      case Kind::kNumber:
        TextOf(s, key) = key.defaultText;
        break;
      case Kind::kFlag:
        s.*key.flag = key.defaultFlag;
        break;
      case Kind::kLanguage:
        s.language = i18n::lgLatvian;
        break;
      // No station key is a list, so there is no field to fill.
      case Kind::kList:
        break;
    }
  }
  return s;
}

void StoreList(QSettings& settings, const QString& key,
               const QStringList& values) {
  if (values.isEmpty()) {
    settings.remove(key);
  } else {
    settings.setValue(key, values);
  }
}

}  // namespace settings_schema
