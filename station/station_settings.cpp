#include "station/station_settings.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "i18n/format.h"
#include "station/qt_text.h"

namespace {

// A settings file larger than this is not what this program wrote.
constexpr qint64 kLargestFile = 1 << 20;

const char* const kLanguageCodes[i18n::kLanguageCount] = {"lv", "ru", "en"};

QString RelayKey(int i) { return QStringLiteral("relays/input%1").arg(i + 1); }

// Reads one key into `value` when it is there and of the right kind;
// records it as bad when it is there and of the wrong kind.
class Reader {
 public:
  Reader(QSettings& settings, QStringList& bad)
      : settings_(settings), bad_(bad) {}

  void Text(const QString& key, QString& value) {
    const QVariant v = settings_.value(key);
    if (!v.isValid()) return;
    // An unquoted comma makes a list, "@..." another type: not a field's text.
    if (v.typeId() != QMetaType::QString) return Bad(key);
    value = v.toString();
  }
  void Flag(const QString& key, bool& value) {
    const QVariant v = settings_.value(key);
    if (v.typeId() == QMetaType::Bool) {  // as this process wrote it
      value = v.toBool();
      return;
    }
    QString text;
    if (!Take(key, text)) return;
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"1") {
      value = true;
    } else if (t == u"false" || t == u"0") {
      value = false;
    } else {
      Bad(key);
    }
  }
  void Language(const QString& key, i18n::Language& value) {
    QString text;
    if (!Take(key, text)) return;
    for (int l = 0; l < i18n::kLanguageCount; ++l) {
      if (text.trimmed() == QLatin1String(kLanguageCodes[l])) {
        value = static_cast<i18n::Language>(l);
        return;
      }
    }
    Bad(key);
  }

 private:
  bool Take(const QString& key, QString& text) {
    const QVariant v = settings_.value(key);
    if (!v.isValid()) return false;
    if (v.typeId() != QMetaType::QString) {
      Bad(key);
      return false;
    }
    text = v.toString();
    return true;
  }
  void Bad(const QString& key) { bad_.append(key); }

  QSettings& settings_;
  QStringList& bad_;
};

}  // namespace

StationSettings DesignerSettings() {
  StationSettings s;
  for (int i = 0; i < i18n::kInputCount; ++i)
    s.relayNames[i] = Q(i18n::DefaultRelayName[i]);
  s.port = QStringLiteral("2");
  s.speed = QStringLiteral("9600");
  s.dataBits = QStringLiteral("8");
  s.autoSavePeriod = QStringLiteral("21600");
  return s;
}

QString UserSettingsFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope,
                   QStringLiteral("relay-monitor"),
                   QStringLiteral("relay-monitor"))
      .fileName();
}

LoadedSettings LoadSettings(const QString& file) {
  LoadedSettings loaded;
  loaded.values = DesignerSettings();
  const QFileInfo info(file);
  if (!info.exists() && !info.isSymLink()) return loaded;
  // Only a plain file is read: a FIFO would block the start, a device or a
  // folder is no settings file.
  if (!info.isFile() || !info.isReadable() || info.size() > kLargestFile) {
    loaded.unreadable = true;
    return loaded;
  }
  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    loaded.unreadable = true;
    return loaded;
  }
  StationSettings& v = loaded.values;
  Reader read(settings, loaded.badKeys);
  for (int i = 0; i < i18n::kInputCount; ++i)
    read.Text(RelayKey(i), v.relayNames[i]);
  read.Text(QStringLiteral("port/field"), v.port);
  read.Text(QStringLiteral("port/speed"), v.speed);
  read.Text(QStringLiteral("port/dataBits"), v.dataBits);
  read.Text(QStringLiteral("save/autoSavePeriod"), v.autoSavePeriod);
  read.Flag(QStringLiteral("save/clearAfterSave"), v.clearAfterSave);
  read.Flag(QStringLiteral("line/reconnect"), v.reconnect);
  read.Language(QStringLiteral("window/language"), v.language);
  return loaded;
}

bool StoreSettings(const QString& file, const StationSettings& v) {
  const QFileInfo info(file);
  if (info.exists() && !info.isFile()) return false;  // never read a FIFO
  QSettings settings(file, QSettings::IniFormat);
  // The window's own groups are written anew (keys of the wrong kind go
  // too); the groups of others ([mqtt], the plant view's) stay as found.
  for (const char* group : {"relays", "port", "save", "line", "window"})
    settings.remove(QLatin1String(group));
  for (int i = 0; i < i18n::kInputCount; ++i)
    settings.setValue(RelayKey(i), v.relayNames[i]);
  settings.setValue(QStringLiteral("port/field"), v.port);
  settings.setValue(QStringLiteral("port/speed"), v.speed);
  settings.setValue(QStringLiteral("port/dataBits"), v.dataBits);
  settings.setValue(QStringLiteral("save/autoSavePeriod"), v.autoSavePeriod);
  settings.setValue(QStringLiteral("save/clearAfterSave"), v.clearAfterSave);
  settings.setValue(QStringLiteral("line/reconnect"), v.reconnect);
  settings.setValue(QStringLiteral("window/language"),
                    QLatin1String(kLanguageCodes[v.language]));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

std::string SettingsProblemText(i18n::Language language, const QString& file,
                                const LoadedSettings& loaded) {
  const std::string name = file.toStdString();
  if (loaded.unreadable) {
    return i18n::FormatText(i18n::SettingsUnreadableFormat[language], {name});
  }
  if (loaded.badKeys.isEmpty()) return {};
  return i18n::FormatText(
      i18n::SettingsBadKeysFormat[language],
      {name, loaded.badKeys.join(QStringLiteral(", ")).toStdString()});
}
