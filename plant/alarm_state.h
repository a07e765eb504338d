// The life of one alarm, as alarm management standards (ISA-18.2) give it:
// normal, active and not acknowledged, active and acknowledged, returned to
// normal but not acknowledged; besides, shelved for a while or taken out
// of service, where it is neither shown as an alarm nor needs an answer.
// Plain values and one function of them, so every transition is a row of
// a table in the tests.
#pragma once

#include <cstdint>

namespace plant {

enum class AlarmState : std::uint8_t {
  kNormal,
  kActiveUnacknowledged,
  kActiveAcknowledged,
  kReturnedUnacknowledged,
};

enum class Suppression : std::uint8_t { kNone, kShelved, kOutOfService };

enum class AlarmPriority : std::uint8_t { kHigh, kMedium, kLow };

enum class AlarmInput : std::uint8_t {
  kActive,  // the condition holds (seen first, or again)
  kClear,   // the condition no longer holds
  kAcknowledge,
  kShelve,  // until a moment given with it
  kUnshelve,
  kRemoveFromService,
  kReturnToService,
};

struct AlarmStatus {
  AlarmState state = AlarmState::kNormal;
  bool active = false;  // the condition, whatever the operator did
  Suppression suppression = Suppression::kNone;
  std::int64_t shelvedUntil = 0;  // kShelved: seconds of the view's clock

  bool operator==(const AlarmStatus&) const = default;
  // Shown as an alarm that wants an answer.
  bool Unacknowledged() const {
    return suppression == Suppression::kNone &&
           (state == AlarmState::kActiveUnacknowledged ||
            state == AlarmState::kReturnedUnacknowledged);
  }
};

// The status after `input`; `until` is the end of a shelving. A suppressed
// alarm follows its condition quietly and, when shelving or service ends,
// is annunciated anew if its condition still holds.
AlarmStatus Apply(AlarmStatus status, AlarmInput input, std::int64_t until = 0);

// The shelving ends by itself at its moment.
AlarmStatus Expire(AlarmStatus status, std::int64_t now);

}  // namespace plant
