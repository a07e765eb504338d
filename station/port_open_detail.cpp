/*
 * Builds the detail in two steps, first choosing a reason from the cause and adding the system's
 * own words when there are some, then setting it beside the port's name; an empty string means no
 * detail applies.
 */
#include "station/port_open_detail.h"

#include "comm32/comms_error.h"
#include "i18n/format.h"
#include "i18n/operator_texts.h"

namespace station {

std::string PortOpenDetail(const std::exception& failure,
                           i18n::Language language) {
  const auto* comms = dynamic_cast<const ECommsError*>(&failure);
  if (!comms) return {};
  const ECommsError& error = *comms;
  // An ECommsError with another message, or one without an opened name to show, gives no line.
  if (error.what() != i18n::PortOpenErrorText || error.Opened().empty()) {
    return {};
  }
  const i18n::PortOpenReasons& words = i18n::PortOpenReason[language];
  // Stays in force for kUnknown and for a cause no case names.
  i18n::Text reason = words.other;
  switch (error.Cause()) {
    case comm32::OpenCause::kMissing:
      reason = words.missing;
      break;
    case comm32::OpenCause::kInUse:
      reason = words.busy;
      break;
    case comm32::OpenCause::kLocked:
      reason = words.locked;
      break;
    case comm32::OpenCause::kAccessDenied:
      reason = words.denied;
      break;
    case comm32::OpenCause::kUnknown:
      break;
  }
  const std::string why =
      error.SystemReason().empty()
          ? std::string(reason)
          : i18n::FormatText(i18n::SystemReasonFormat,
                             {reason, error.SystemReason()});
  return i18n::FormatText(i18n::PortOpenDetailFormat[language],
                          {error.Opened(), why});
}

}  // namespace station
