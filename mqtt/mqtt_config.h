// The [mqtt] group of a settings file: how a station reaches the plant's
// broker. The same group serves the window's settings file and the
// service's configuration, and a client that only reads (the plant view).
//
// The password itself is never part of the configuration: only the name of
// the file that holds it, read when a connection is made (ReadPasswordFile),
// so it is never logged, shown or written back.
#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "i18n/texts.h"

class QSettings;

namespace mqtt {

inline constexpr int kPlainPort = 1883;
inline constexpr int kTlsPort = 8883;

struct Config {
  bool enabled = false;
  QString host = QStringLiteral("localhost");
  int port = 0;  // 0: kPlainPort, or kTlsPort with TLS
  QString prefix = QStringLiteral("relay-monitor");
  QString station;  // the host name unless set
  // TLS is on when caFile is given or tlsUseSystemStore is set; the
  // broker's certificate and name are always verified.
  QString caFile;
  // The system's trusted authorities too (Windows: its certificate store;
  // elsewhere OpenSSL's default folders).
  bool tlsUseSystemStore = false;
  QString certFile;  // a client certificate, with its keyFile
  QString keyFile;
  QString user;
  QString passwordFile;
  bool homeAssistant = false;
  // Home Assistant's device_class of each input's sensor (1..16 at 0..15).
  std::array<QString, i18n::kInputCount> deviceClasses = [] {
    std::array<QString, i18n::kInputCount> all;
    all.fill(QStringLiteral("power"));
    return all;
  }();
  // How long the outbox keeps acknowledged events for a replay, and what
  // it may take on disk.
  int keepDays = 7;
  int outboxMegabytes = 64;

  bool tls() const { return !caFile.isEmpty() || tlsUseSystemStore; }
  int effectivePort() const {
    return port != 0 ? port : (tls() ? kTlsPort : kPlainPort);
  }
  QString brokerName() const;  // "host:port", for the operator

  bool operator==(const Config&) const = default;
};

// One thing wrong with the configuration. `key` is the setting's name,
// `value` the offending value or file name.
struct Problem {
  enum Kind {
    kBadFlag,
    kBadPort,
    kEmptyHost,
    kBadTopicPart,  // station or prefix
    kCertWithoutKey,
    kCertWithoutCa,
    kPasswordWithoutUser,
    kPasswordFileUnreadable,
    kPasswordFileExposed,  // others can read it
    kTlsFileUnreadable,
    kTlsNotBuilt,     // a TLS setting in a build without TLS
    kBadCount,        // keepDays, outboxMegabytes: not a whole number >= 1
    kBadDeviceClass,  // deviceClass<n>: not a word of a-z and _
  };
  Kind kind;
  QString key;
  QString value;

  bool operator==(const Problem&) const = default;
};

// The message for the operator or the service's log, in `language`.
std::string ProblemText(i18n::Language language, const Problem& problem);

// The group's keys exactly as they appear in the file.
namespace key {
inline constexpr char kGroup[] = "mqtt";
inline constexpr char kEnabled[] = "enabled";
inline constexpr char kHost[] = "host";
inline constexpr char kPort[] = "port";
inline constexpr char kPrefix[] = "prefix";
inline constexpr char kStation[] = "station";
inline constexpr char kCaFile[] = "caFile";
inline constexpr char kTlsUseSystemStore[] = "tlsUseSystemStore";
inline constexpr char kCertFile[] = "certFile";
inline constexpr char kKeyFile[] = "keyFile";
inline constexpr char kUser[] = "user";
inline constexpr char kPasswordFile[] = "passwordFile";
inline constexpr char kHomeAssistant[] = "homeAssistant";
inline constexpr char kKeepDays[] = "keepDays";
// deviceClass1 .. deviceClass16.
inline constexpr char kDeviceClass[] = "deviceClass";
inline constexpr char kOutboxMegabytes[] = "outboxMegabytes";
}  // namespace key

struct LoadedConfig {
  Config config;
  std::vector<Problem> problems;  // values that could not be read
};

// The value of one key of the group (no group prefix), invalid when absent.
using KeyLookup = std::function<QVariant(const QString& key)>;

// Reads the group's keys through `lookup`; a missing key keeps its default,
// a value of the wrong kind is a problem and keeps the default too.
// `hostName` is the station's default id.
LoadedConfig ReadConfig(const KeyLookup& lookup, const QString& hostName);
// The [mqtt] group of `settings`, the machine's host name as default id.
LoadedConfig ReadConfig(QSettings& settings);

// Whether a station id or prefix can be one level of a topic name: not
// empty, no wildcard (+ #), no level separator (/), no NUL.
bool IsTopicLevel(const QString& text);

// Everything that would stop an enabled configuration from working, looked
// at when publishing starts: the rules between keys, the topic levels, the
// files named (readable; the password file unreadable by others). Empty when
// the configuration can be used.
std::vector<Problem> Validate(const Config& config);

// The password, from the first line of the file (its line end dropped);
// nullopt with `problem` set when the file cannot be used. Refuses a file
// others can read, without reading it.
std::optional<QByteArray> ReadPasswordFile(const QString& file,
                                           Problem& problem);

}  // namespace mqtt
