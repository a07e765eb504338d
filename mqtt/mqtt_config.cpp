/*
 * Turns a group of settings into a Config, checks it and words what is wrong with it. ReadConfig
 * starts from the defaults, overwrites a field only with a value it can parse and collects the
 * others as Problems. Validate looks at a finished Config instead: the rules between fields and
 * the files on disk. ReadConfig does not call it, so a caller that wants the full picture needs
 * both lists, and ProblemText words an entry of either.
 */
#include "mqtt/mqtt_config.h"

#include <QFileInfo>
#include <QSettings>
#include <QSysInfo>
#include <algorithm>

#include "i18n/format.h"
#include "i18n/mqtt_texts.h"
#include "mqtt/password_file.h"
#include "mqtt/tls_support.h"

namespace mqtt {
namespace {

// Reads one key of the group; a value of the wrong kind becomes a problem.
class Reader {
 public:
  // Both arguments are kept as references, so they must outlive the Reader.
  Reader(const KeyLookup& lookup, std::vector<Problem>& problems)
      : lookup_(lookup), problems_(problems) {}

  void Text(const char* name, QString& value) {
    const QVariant v = lookup_(QLatin1String(name));
    // Only a missing key keeps the default; a key that is present but empty replaces it with an
    // empty string.
    if (!v.isValid()) return;
    // QSettings makes a list of an unquoted comma: join it back.
    value = v.typeId() == QMetaType::QStringList
                ? v.toStringList().join(QStringLiteral(", "))
                : v.toString();
  }
  void Flag(const char* name, bool& value) {
    const QVariant v = lookup_(QLatin1String(name));
    if (!v.isValid()) return;
    // A lookup may hand over a real bool; text, as an INI file gives it, goes through the words
    // below, where " Yes " counts as true.
    if (v.typeId() == QMetaType::Bool) {
      value = v.toBool();
      return;
    }
    const QString t = v.toString().trimmed().toLower();
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"on") {
      value = true;
    } else if (t == u"false" || t == u"0" || t == u"no" || t == u"off") {
      value = false;
    } else {
      // An empty value ends up here too, as it is in neither list. The value is reported as it was
      // written, before trimming and lowercasing.
      problems_.push_back(
          {Problem::kBadFlag, QLatin1String(name), v.toString()});
    }
  }
  void Port(const char* name, int& value) {
    const QVariant v = lookup_(QLatin1String(name));
    if (!v.isValid()) return;
    const QString text = v.toString().trimmed();
    bool ok = false;
    const int port = text.toInt(&ok);
    // 0 is refused even though it is the field's default: the standard port is chosen by leaving
    // the key out. toInt clears ok for text such as "1883x" and for numbers too large for an int.
    if (!ok || port < 1 || port > 65535) {
      problems_.push_back({Problem::kBadPort, QLatin1String(name), text});
      return;
    }
    value = port;
  }
  void Count(const char* name, int& value) {
    const QVariant v = lookup_(QLatin1String(name));
    if (!v.isValid()) return;
    const QString text = v.toString().trimmed();
    bool ok = false;
    const int n = text.toInt(&ok);
    // The upper bound is part of the rule: 100000 is accepted, 100001 is a problem and leaves the
    // default in place.
    if (!ok || n < 1 || n > 100'000) {
      problems_.push_back({Problem::kBadCount, QLatin1String(name), text});
      return;
    }
    value = n;
  }

 private:
  const KeyLookup& lookup_;
  std::vector<Problem>& problems_;
};

// A value as the operator can read it: control characters as \xNN, so a
// NUL or a line end in a setting shows where it is.
std::string Visible(const QString& text) {
  // Works on UTF-8 bytes. Those of a non-ASCII character are 0x80 or above and pass through
  // unchanged, while a line feed, 0x0a, splits into the digits 0 and 10 and comes out as \x0a.
  std::string out;
  for (const char c : text.toStdString()) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test for control
    // characters; the cast prevents that.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool Readable(const QString& file) {
  const QFileInfo info(file);
  // A directory can be readable as well, so isFile is needed to refuse one.
  return info.isFile() && info.isReadable();
}

}  // namespace

QString Config::brokerName() const {
  // An IPv6 address gets its brackets, so the port stays apart.
  const QString h = host.contains(u':') ? u'[' + host + u']' : host;
  // effectivePort fills in a port that is not set: host ::1 without TLS reads [::1]:1883.
  return h + u':' + QString::number(effectivePort());
}

std::string ProblemText(i18n::Language l, const Problem& p) {
  using i18n::FormatText;
  const std::string key = p.key.toStdString();
  const std::string value = Visible(p.value);
  switch (p.kind) {
    case Problem::kBadFlag:
      return FormatText(i18n::MqttBadFlagFormat[l], {key, value});
    case Problem::kBadPort:
      return FormatText(i18n::MqttBadPortFormat[l], {value});
    case Problem::kEmptyHost:
      return std::string(i18n::MqttEmptyHostText[l]);
    case Problem::kBadTopicPart:
      return FormatText(i18n::MqttBadTopicPartFormat[l], {key, value});
    case Problem::kCertWithoutKey:
      return std::string(i18n::MqttCertWithoutKeyText[l]);
    case Problem::kCertWithoutCa:
      return std::string(i18n::MqttCertWithoutCaText[l]);
    case Problem::kPasswordWithoutUser:
      return std::string(i18n::MqttPasswordWithoutUserText[l]);
    case Problem::kPasswordFileUnreadable:
      return FormatText(i18n::MqttPasswordFileOpenFormat[l], {value});
    case Problem::kPasswordFileExposed:
      return FormatText(i18n::MqttPasswordFileExposedFormat[l], {value, value});
    case Problem::kTlsFileUnreadable:
      return FormatText(i18n::MqttTlsFileFormat[l], {key, value});
    case Problem::kTlsNotBuilt:
      return FormatText(i18n::MqttTlsNotBuiltFormat[l], {key});
    case Problem::kBadCount:
      return FormatText(i18n::MqttBadCountFormat[l], {key, value});
    case Problem::kBadDeviceClass:
      return FormatText(i18n::MqttBadDeviceClassFormat[l], {key, value});
  }
  // Reached only if kind holds none of the enum's values. The switch has no default, so a compiler
  // can warn when a new kind lacks its text.
  return {};
}

LoadedConfig ReadConfig(const KeyLookup& lookup, const QString& hostName) {
  LoadedConfig loaded;
  Config& c = loaded.config;
  // Set before the keys are read, so that a station given in the settings wins over the host name.
  c.station = hostName;
  Reader read(lookup, loaded.problems);
  read.Flag(key::kEnabled, c.enabled);
  read.Text(key::kHost, c.host);
  read.Port(key::kPort, c.port);
  read.Text(key::kPrefix, c.prefix);
  read.Text(key::kStation, c.station);
  read.Text(key::kCaFile, c.caFile);
  read.Flag(key::kTlsUseSystemStore, c.tlsUseSystemStore);
  read.Text(key::kCertFile, c.certFile);
  read.Text(key::kKeyFile, c.keyFile);
  read.Text(key::kUser, c.user);
  read.Text(key::kPasswordFile, c.passwordFile);
  read.Flag(key::kHomeAssistant, c.homeAssistant);
  read.Count(key::kKeepDays, c.keepDays);
  read.Count(key::kOutboxMegabytes, c.outboxMegabytes);
  for (int n = 1; n <= i18n::kInputCount; ++n) {
    // Keys count from 1 and the array from 0: deviceClass1 fills deviceClasses[0].
    const QString name = QLatin1String(key::kDeviceClass) + QString::number(n);
    // Starting from the default lets a missing key pass the word check below and store the same
    // value again.
    QString value = c.deviceClasses[n - 1];
    read.Text(name.toLatin1().constData(), value);
    value = value.trimmed();
    // all_of is true for an empty range, so emptiness needs its own test. Capitals are refused,
    // not folded: "Power" is a problem and the default stays.
    const bool word = !value.isEmpty() &&
                      std::all_of(value.begin(), value.end(), [](QChar ch) {
                        return (ch >= u'a' && ch <= u'z') || ch == u'_';
                      });
    if (word)
      c.deviceClasses[n - 1] = value;
    else
      loaded.problems.push_back({Problem::kBadDeviceClass, name, value});
  }
  // A host of nothing but blanks becomes empty here, which Validate then reports as kEmptyHost.
  c.host = c.host.trimmed();
  return loaded;
}

LoadedConfig ReadConfig(QSettings& settings) {
  // Inside the group a lookup of "host" reads mqtt/host; endGroup gives the caller its own prefix
  // back, so the two calls must stay paired.
  settings.beginGroup(QLatin1String(key::kGroup));
  LoadedConfig loaded =
      ReadConfig([&](const QString& name) { return settings.value(name); },
                 QSysInfo::machineHostName());
  settings.endGroup();
  return loaded;
}

bool IsTopicLevel(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c == u'+' || c == u'#' || c == u'/' || c == QChar(0)) return false;
  return true;
}

std::vector<Problem> Validate(const Config& c) {
  std::vector<Problem> found;
  if (c.host.isEmpty()) found.push_back({Problem::kEmptyHost, {}, {}});
  if (!IsTopicLevel(c.station))
    found.push_back(
        {Problem::kBadTopicPart, QLatin1String(key::kStation), c.station});
  if (!IsTopicLevel(c.prefix))
    found.push_back(
        {Problem::kBadTopicPart, QLatin1String(key::kPrefix), c.prefix});
  // The emptiness differs when just one file of the pair is given. The second test therefore sees
  // either a full pair or none, and reports a pair for which neither caFile nor tlsUseSystemStore
  // turns TLS on.
  if (c.certFile.isEmpty() != c.keyFile.isEmpty())
    found.push_back({Problem::kCertWithoutKey, {}, {}});
  else if (!c.certFile.isEmpty() && !c.tls())
    found.push_back({Problem::kCertWithoutCa, {}, {}});
  const std::pair<const char*, const QString*> tlsFiles[] = {
      {key::kCaFile, &c.caFile},
      {key::kCertFile, &c.certFile},
      {key::kKeyFile, &c.keyFile}};
  if (c.tlsUseSystemStore && !TlsBuiltIn())
    found.push_back(
        {Problem::kTlsNotBuilt, QLatin1String(key::kTlsUseSystemStore), {}});
  // In a build without TLS a named file yields kTlsNotBuilt alone; whether it can be read is not
  // looked at.
  for (const auto& [name, file] : tlsFiles)
    if (!file->isEmpty() && !TlsBuiltIn())
      found.push_back({Problem::kTlsNotBuilt, QLatin1String(name), *file});
    else if (!file->isEmpty() && !Readable(*file))
      found.push_back(
          {Problem::kTlsFileUnreadable, QLatin1String(name), *file});
  if (!c.passwordFile.isEmpty()) {
    if (c.user.isEmpty())
      found.push_back({Problem::kPasswordWithoutUser, {}, {}});
    // The password itself is dropped here; only whether it can be read matters. A missing user and
    // an unusable file can both be reported.
    Problem problem{};
    if (!ReadPasswordFile(c.passwordFile, problem)) found.push_back(problem);
  }
  return found;
}

std::optional<QByteArray> ReadPasswordFile(const QString& file,
                                           Problem& problem) {
  // Filled in before the read so that each failure has a kind and a file name. It stays filled in
  // on success, so callers must go by the returned optional, not by problem.
  problem = {Problem::kPasswordFileUnreadable,
             QLatin1String(key::kPasswordFile), file};
  const SecretFile read = ReadSecretFile(file);
  if (read.access == SecretFile::kExposed)
    problem.kind = Problem::kPasswordFileExposed;
  if (read.access != SecretFile::kPrivate) return std::nullopt;
  // The first line is the password; a file written by an editor ends it.
  QByteArray password = read.content;
  const qsizetype end = password.indexOf('\n');
  // "secret\r\n" is cut to "secret\r" here and to "secret" by the next step. Spaces stay part of
  // the password, and an empty first line gives an empty password, not nullopt.
  if (end >= 0) password.truncate(end);
  if (password.endsWith('\r')) password.chop(1);
  return password;
}

}  // namespace mqtt
