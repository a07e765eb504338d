// How a station's connection to the plant's broker stands, as the window and
// the service tell it.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <string>

#include "i18n/texts.h"

namespace mqtt {

struct BrokerStatus {
  enum State {
    kOff,         // publishing is not enabled
    kConnecting,  // the first attempt, or one after a loss
    kConnected,
    kAway,     // the last attempt failed or the connection went; retrying
    kRefused,  // the settings cannot be used; nothing is tried
  };
  State state = kOff;
  QString broker;               // host:port
  std::string reason;           // kAway, kRefused: why, UTF-8
  std::int64_t queued = 0;      // events waiting for the broker
  std::int64_t leftOut = 0;     // events that did not fit, this time away
  std::int64_t badReplays = 0;  // replay requests that could not be read
  // kAway: since when, over the retries, the broker has been out of reach.
  QDateTime awaySince;
  // Values of its own retained topics found different and published
  // again, since the start (told at most once a minute).
  std::int64_t corrected = 0;
  // Another station publishes under this id: no more corrections.
  bool duplicateId = false;

  bool operator==(const BrokerStatus&) const = default;
};

// One line for the operator, in `language`.
std::string StatusText(i18n::Language language, const BrokerStatus& status);

}  // namespace mqtt

Q_DECLARE_METATYPE(mqtt::BrokerStatus)
