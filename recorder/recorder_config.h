// relay-recorder's configuration file: the [mqtt] group as the stations
// write it (host, port, prefix, the TLS and account keys, read by the same
// reader), and a [recorder] group. Every key must be known and of its
// kind; the first problem is told in one line naming the file and the key.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "i18n/texts.h"
#include "mqtt/mqtt_config.h"

namespace recorder {

struct RecorderConfig {
  mqtt::Config mqtt;
  // [recorder]
  std::string database;  // a file (SQLite) or a PostgreSQL connection
  int keepDays = 400;
  QString listen;          // the HTTP side's address; empty: none
  QString tlsCertificate;  // the HTTP side's TLS: both or neither
  QString tlsKey;
  QString accounts;  // who may acknowledge from the page; empty: nobody
  QString clientId;  // the broker session's; relay-recorder-<host> unless set
  std::int64_t soeWindowMs = 2000;
  int maxStations = 10'000;
  i18n::Language language = i18n::lgEnglish;
};

struct RecorderConfigReading {
  std::optional<RecorderConfig> config;
  std::string problem;
};

// `file` empty: every key at its default.
RecorderConfigReading ReadRecorderConfig(const QString& file);

// $XDG_STATE_HOME/relay-recorder/plant.sqlite (~/.local/state without it).
std::string DefaultDatabase();

}  // namespace recorder
