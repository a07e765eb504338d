// Turns one message from the broker into what the recorder stores, or into
// the reason it is refused. Anyone who may publish under the prefix can
// send anything: every field is checked before it reaches the database,
// and a refusal names one reason, counted by the recorder.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>
#include <string>

#include "mqtt/broker_input.h"
#include "recorder/records.h"

namespace recorder {

enum class Refusal {
  kTooLarge,         // payload over the limit, dropped before parsing
  kNotUtf8,          // topic or payload not UTF-8
  kBadTopic,         // a station or input level that cannot be one
  kNotJson,          // an event payload that is not a JSON object
  kBadId,            // "id" not "<run>:<seq>", or not matching "seq"
  kBadField,         // a field missing or of the wrong kind or size
  kTooManyStations,  // a new station past the recorder's limit
  kTooManyRuns,      // a station starting runs faster than any restarts
  kBacklogFull,      // the recorder could not keep up; replay fills it
};
inline constexpr int kRefusalCount = 9;

// "tooLarge", "notUtf8", ...: the counter's name.
const char* RefusalName(Refusal refusal);

using RefusalCounts = std::array<std::uint64_t, kRefusalCount>;

struct ReaderLimits {
  std::size_t payloadBytes = mqtt::kMostMessageBytes;
  std::size_t stationBytes = 255;
  std::size_t runBytes = 64;
  std::size_t kindBytes = 32;
  std::size_t textBytes = mqtt::kMostMessageBytes;
};

struct ReadResult {
  enum Type { kEvent, kState, kIgnored, kRefused };
  Type type = kIgnored;
  Event event;
  StateChange state;
  Refusal refusal = Refusal::kBadTopic;
};

// `topic` under `prefix` ("<prefix>/<station>/event", ".../status",
// ".../line", ".../input/<1..16>"); `tooLarge` when the payload was
// dropped for its size. `receivedMs` stamps a state that carries no time.
ReadResult ReadMessage(const QByteArray& prefix, const QByteArray& topic,
                       const QByteArray& payload, bool tooLarge,
                       std::int64_t receivedMs,
                       const ReaderLimits& limits = {});

// Whether `text` is a station id the recorder accepts: a topic level as
// every reading client takes one, at most `bytes` long.
bool IsStationId(const QByteArray& text, std::size_t bytes = 255);

}  // namespace recorder
