#include "station/station_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>
#include <filesystem>
#include <vector>

#include "i18n/format.h"
#include "ioerror/io_error.h"
#include "ioerror/reason_text.h"
#include "logstore/journal_file.h"
#include "station/qt_text.h"

namespace {

// A settings file larger than this is not what this program wrote.
constexpr qint64 kLargestFile = 1 << 20;

using settings_schema::Kind;
using settings_schema::Owner;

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
    if (!TextThere(key, text)) return;
    if (const std::optional<bool> flag = settings_schema::FlagOfText(text)) {
      value = *flag;
    } else {
      Bad(key);
    }
  }
  void Language(const QString& key, i18n::Language& value) {
    QString text;
    if (!TextThere(key, text)) return;
    if (const auto language = settings_schema::LanguageOfCode(text)) {
      value = *language;
    } else {
      Bad(key);
    }
  }

 private:
  // Whether the key is there as a text; a value of another kind is bad.
  bool TextThere(const QString& key, QString& text) {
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

QStringList StationSettingsKeys() {
  return settings_schema::KeyNames(Owner::kStation);
}

StationSettings DesignerSettings() { return settings_schema::Defaults(); }

bool IsPlainSettingsFile(const QString& file) {
  const QFileInfo info(file);
  return info.isFile() && info.size() <= kLargestFile;
}

bool LooksLikeSettings(const QByteArray& bytes) {
  bool inGroup = false;
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.trimmed();
    for (const char c : line) {
      const auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7f) return false;  // binary
    }
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) {
      continue;
    }
    if (line.startsWith('[')) {
      if (!line.endsWith(']')) return false;
      inGroup = true;
      continue;
    }
    // Whatever comes before the first group is not how a settings file
    // begins; inside one, the reader skips a line without "=".
    if (!inGroup) return false;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0) continue;
    int quotes = 0;
    for (qsizetype i = equals + 1; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;  // an escaped character, a quote too
      } else if (line[i] == '"') {
        ++quotes;
      }
    }
    if (quotes % 2 != 0) return false;  // a quote that never closes
  }
  return true;
}

namespace {

// Puts `file` aside as "<file>.kept" ("-2", "-3", ... when taken), never
// replacing a file.
void KeepAside(const QString& file, LoadedSettings& loaded) {
  const std::filesystem::path from(file.toStdWString());
  try {
    for (int copy = 1;; ++copy) {
      const QString name = file + QStringLiteral(".kept") +
                           (copy > 1 ? QStringLiteral("-%1").arg(copy) : "");
      if (logstore::TakeName(from,
                             std::filesystem::path(name.toStdWString()))) {
        loaded.keptAs = name;
        return;
      }
    }
  } catch (const ioerror::EInOutError& e) {
    loaded.keepFailed = e.code();
  }
}

// Copies `file` to "<file>.kept" ("-2", ...), never replacing a file.
void KeepCopy(const QString& file, LoadedSettings& loaded) {
  for (int copy = 1; copy < 1000; ++copy) {
    const QString name = file + QStringLiteral(".kept") +
                         (copy > 1 ? QStringLiteral("-%1").arg(copy) : "");
    if (QFileInfo::exists(name) || QFileInfo(name).isSymLink()) continue;
    if (QFile::copy(file, name)) loaded.keptAs = name;
    return;
  }
}

}  // namespace

LoadedSettings LoadSettings(const QString& file) {
  LoadedSettings loaded;
  loaded.values = DesignerSettings();
  const QFileInfo info(file);
  if (!info.exists() && !info.isSymLink()) return loaded;
  // Only a plain file is read: a FIFO would block the start, a device or a
  // folder is no settings file.
  if (!info.isFile() || !info.isReadable()) {
    loaded.unreadable = true;
    return loaded;
  }
  if (info.size() > kLargestFile) {
    loaded.unreadable = true;
    KeepAside(file, loaded);
    return loaded;
  }
  {
    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly)) {
      loaded.unreadable = true;
      return loaded;
    }
    if (!LooksLikeSettings(raw.read(kLargestFile))) {
      loaded.notSettings = true;
      raw.close();
      KeepAside(file, loaded);
      return loaded;
    }
  }
  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    loaded.notSettings = true;
    KeepAside(file, loaded);
    return loaded;
  }
  StationSettings& v = loaded.values;
  Reader read(settings, loaded.badKeys);
  for (const settings_schema::Key& key : settings_schema::Keys()) {
    if (key.owner != Owner::kStation) continue;
    switch (key.kind) {
      case Kind::kText:
      case Kind::kNumber:  // the field takes any text
        read.Text(key.name, settings_schema::TextOf(v, key));
        break;
      case Kind::kFlag:
        read.Flag(key.name, v.*key.flag);
        break;
      case Kind::kLanguage:
        read.Language(key.name, v.language);
        break;
      case Kind::kList:
        break;
    }
  }
  // Its other groups stay in place for their readers ([mqtt], [plant]); a
  // copy keeps the values the next store writes over.
  if (!loaded.badKeys.isEmpty()) KeepCopy(file, loaded);
  return loaded;
}

bool StoreSettings(const QString& file, const StationSettings& v) {
  const QFileInfo info(file);
  if (info.exists() && !info.isFile()) return false;  // never read a FIFO
  if (info.exists()) {
    // A file that is not ours, which could not be put aside, stays as it
    // is.
    if (info.size() > kLargestFile) return false;
    QFile raw(file);
    if (raw.open(QIODevice::ReadOnly) &&
        !LooksLikeSettings(raw.read(kLargestFile))) {
      return false;
    }
  }
  QSettings settings(file, QSettings::IniFormat);
  // The window's own groups are written anew (keys of the wrong kind go
  // too); the groups of other readers of the file ([mqtt], [plant]) stay.
  QStringList groups;
  for (const QString& key : StationSettingsKeys()) {
    const QString group = key.section(QLatin1Char('/'), 0, 0);
    if (!groups.contains(group)) groups << group;
  }
  for (const QString& group : groups) settings.remove(group);
  for (const settings_schema::Key& key : settings_schema::Keys()) {
    if (key.owner != Owner::kStation) continue;
    switch (key.kind) {
      case Kind::kText:
      case Kind::kNumber:
        settings.setValue(key.name, settings_schema::TextOf(v, key));
        break;
      case Kind::kFlag:
        settings.setValue(key.name, v.*key.flag);
        break;
      case Kind::kLanguage:
        settings.setValue(key.name, settings_schema::LanguageCode(v.language));
        break;
      case Kind::kList:
        break;
    }
  }
  settings.sync();
  return settings.status() == QSettings::NoError;
}

std::string SettingsProblemText(i18n::Language language, const QString& file,
                                const LoadedSettings& loaded) {
  const std::string name = file.toStdString();
  if (loaded.notSettings) {
    if (!loaded.keptAs.isEmpty()) {
      return i18n::FormatText(i18n::SettingsNotSettingsFormat[language],
                              {name, loaded.keptAs.toStdString()});
    }
    return i18n::FormatText(
        i18n::SettingsNotKeptFormat[language],
        {name, ioerror::ReasonText(loaded.keepFailed, language)});
  }
  if (loaded.unreadable) {
    return i18n::FormatText(i18n::SettingsUnreadableFormat[language], {name});
  }
  if (loaded.badKeys.isEmpty()) return {};
  return i18n::FormatText(
      i18n::SettingsBadKeysFormat[language],
      {name, loaded.badKeys.join(QStringLiteral(", ")).toStdString()});
}
