// The station service's configuration file: the window's remembered
// settings (the same groups and keys), a [station] group (name, logFolder)
// and the [mqtt] group of the broker's client. Unlike the window, which
// falls back to its designer's values, the service refuses a file it cannot
// use: every key must be known and of its kind, and the first problem is
// told in one line naming the file, the key and why.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "mqtt/mqtt_config.h"
#include "station/station_settings.h"

namespace service {

struct StationConfig {
  StationSettings settings;  // as the window remembers them
  // [station]
  QString name;                     // name: the file's base name by default
  std::filesystem::path logFolder;  // logFolder: where the log files go
  mqtt::Config mqtt;

  bool operator==(const StationConfig&) const = default;
};

struct ConfigReading {
  std::optional<StationConfig> config;  // none when the file cannot be used
  std::string problem;                  // the one line telling why
};

// Reads `file`. `defaultLogFolder` stands where the file names none; the
// log folder is made when missing, and must be writable. Nothing else is
// written.
ConfigReading ReadStationConfig(const QString& file,
                                const std::filesystem::path& defaultLogFolder);

}  // namespace service
