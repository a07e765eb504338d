// The settings file's one schema: every key that the station's settings
// file holds (the window's remembered settings, which are also the
// service's configuration, the service's own station keys and the plant
// view's choices), with its kind, its default and its check, in one table.
// The window reads it leniently (a key of the wrong kind keeps its
// default), the service strictly (every check, the first problem refuses
// the file), the plant view for its own keys. The broker client's [mqtt]
// keys are its own module's (mqtt/mqtt_config.h).
#pragma once

#include <QString>
#include <QStringList>

class QSettings;
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "i18n/texts.h"

struct StationSettings {
  std::array<QString, i18n::kInputCount> relayNames;
  QString port;                // Edit9
  QString speed;               // Edit10
  QString dataBits;            // Edit11
  QString autoSavePeriod;      // Edit12
  bool clearAfterSave = true;  // CheckBox1
  bool reconnect = true;       // CheckBox2
  i18n::Language language = i18n::lgLatvian;

  bool operator==(const StationSettings&) const = default;
};

namespace settings_schema {

// Longest text a key may hold: a port path or a relay name longer than a
// path can be is no setting.
inline constexpr int kLongestText = 4096;
inline constexpr int kLongestStationName = 255;

enum class Kind {
  kText,      // any text
  kNumber,    // a text the fields' integer rule reads
  kFlag,      // true or false (1 or 0)
  kLanguage,  // lv, ru or en
  kList,      // a list of texts
};

// Whose the key is: the station's settings (StationSettings), the
// service's own, or the plant view's.
enum class Owner { kStation, kService, kPlant };

struct Key {
  QString name;
  Kind kind = Kind::kText;
  Owner owner = Owner::kStation;
  // The StationSettings field of a station key: a text, a relay's name or
  // a flag.
  QString StationSettings::*text = nullptr;
  int relay = -1;
  bool StationSettings::*flag = nullptr;
  // The default of a station key.
  QString defaultText;
  bool defaultFlag = false;
  // What the service checks (the window takes any text into its field).
  int longest = kLongestText;
  bool plain = false;  // no control characters
  // A number's rule beyond the integer rule: throws what is wrong, in
  // `language`.
  void (*checkNumber)(std::int32_t value, i18n::Language language) = nullptr;
};

// Every key, in the order the service checks them.
const std::vector<Key>& Keys();
QStringList KeyNames(Owner owner);

// The keys the readers handle by name.
inline const QString kLanguageKey = QStringLiteral("window/language");
inline const QString kStationNameKey = QStringLiteral("station/name");
inline const QString kLogFolderKey = QStringLiteral("station/logFolder");
inline const QString kWatchedStationsKey =
    QStringLiteral("plant/watchedStations");
inline const QString kWatchedInputsKey = QStringLiteral("plant/watchedInputs");
// The plant view's own: its language, the operator's name it remembers,
// whether unacknowledged alarms blink, and what makes an alarm: seconds
// without a report, the inputs abnormal when on or off ("<station>/<n>",
// "*/<n>" for every station) and the inputs of high or low priority.
inline const QString kPlantLanguageKey = QStringLiteral("plant/language");
inline const QString kPlantOperatorKey = QStringLiteral("plant/operator");
inline const QString kPlantBlinkKey = QStringLiteral("plant/blink");
inline const QString kPlantSilentAfterKey = QStringLiteral("plant/silentAfter");
inline const QString kPlantAbnormalOnKey =
    QStringLiteral("plant/abnormalWhenOn");
inline const QString kPlantAbnormalOffKey =
    QStringLiteral("plant/abnormalWhenOff");
inline const QString kPlantHighInputsKey =
    QStringLiteral("plant/highPriorityInputs");
inline const QString kPlantLowInputsKey =
    QStringLiteral("plant/lowPriorityInputs");
// What the plant view holds of the broker at most: megabytes and stations.
inline const QString kPlantMemoryKey = QStringLiteral("plant/memoryMegabytes");
inline const QString kPlantStationsKey = QStringLiteral("plant/stations");

// The field of a station key of kind kText or kNumber, in `s`.
template <typename Settings>
auto& TextOf(Settings& s, const Key& key) {
  return key.relay >= 0 ? s.relayNames[static_cast<std::size_t>(key.relay)]
                        : s.*key.text;
}

// The language's code in the file, and the language of a code.
QString LanguageCode(i18n::Language language);
std::optional<i18n::Language> LanguageOfCode(const QString& text);

// A flag as a text of the file gives it: "true"/"1", "false"/"0", any case.
std::optional<bool> FlagOfText(const QString& text);

// The values every key of the station has when nothing is remembered.
StationSettings Defaults();

// Writes a list key. An empty list takes the key out of the file: QSettings
// would write it as "@Invalid()", which reads back as no list at all.
void StoreList(QSettings& settings, const QString& key,
               const QStringList& values);

}  // namespace settings_schema
