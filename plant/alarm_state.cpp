/*
 * Works out an alarm's next status from its present one and a single input, and keeps nothing
 * between calls. Apply handles the inputs, and Expire feeds it an unshelve once the shelving's end
 * has come. While an alarm is suppressed only its condition is tracked, so Annunciated can rebuild
 * the state from that alone.
 */
#include "plant/alarm_state.h"

namespace plant {

namespace {

AlarmStatus Annunciated(AlarmStatus s) {
  s.suppression = Suppression::kNone;
  s.shelvedUntil = 0;
  s.state = s.active ? AlarmState::kActiveUnacknowledged : AlarmState::kNormal;
  return s;
}

}  // namespace

AlarmStatus Apply(AlarmStatus s, AlarmInput input, std::int64_t until) {
  const bool quiet = s.suppression != Suppression::kNone;
  switch (input) {
    // A repeat while the alarm is acknowledged keeps the acknowledgement; after a clear, the next
    // activation wants an answer again.
    case AlarmInput::kActive:
      s.active = true;
      if (quiet) break;
      if (s.state == AlarmState::kNormal ||
          s.state == AlarmState::kReturnedUnacknowledged) {
        s.state = AlarmState::kActiveUnacknowledged;
      }
      break;
    case AlarmInput::kClear:
      s.active = false;
      if (quiet) break;
      if (s.state == AlarmState::kActiveUnacknowledged) {
        s.state = AlarmState::kReturnedUnacknowledged;
      } else if (s.state == AlarmState::kActiveAcknowledged) {
        s.state = AlarmState::kNormal;
      }
      break;
    case AlarmInput::kAcknowledge:
      if (quiet) break;
      if (s.state == AlarmState::kActiveUnacknowledged) {
        s.state = AlarmState::kActiveAcknowledged;
      } else if (s.state == AlarmState::kReturnedUnacknowledged) {
        s.state = AlarmState::kNormal;
      }
      break;
    case AlarmInput::kShelve:
      // Out of service outranks a shelving.
      if (s.suppression == Suppression::kOutOfService) break;
      // Shelving again replaces the end. The state falls to normal even while the condition holds,
      // so an earlier acknowledgement is forgotten.
      s.suppression = Suppression::kShelved;
      s.shelvedUntil = until;
      s.state = AlarmState::kNormal;
      break;
    case AlarmInput::kUnshelve:
      if (s.suppression == Suppression::kShelved) s = Annunciated(s);
      break;
    case AlarmInput::kRemoveFromService:
      s.suppression = Suppression::kOutOfService;
      s.shelvedUntil = 0;
      s.state = AlarmState::kNormal;
      break;
    case AlarmInput::kReturnToService:
      if (s.suppression == Suppression::kOutOfService) s = Annunciated(s);
      break;
  }
  return s;
}

AlarmStatus Expire(AlarmStatus s, std::int64_t now) {
  // The end itself counts as over: shelved until 100, the alarm is back at 100.
  if (s.suppression == Suppression::kShelved && now >= s.shelvedUntil) {
    return Apply(s, AlarmInput::kUnshelve);
  }
  return s;
}

}  // namespace plant
