/*
 * Builds the state lines that StationService hands to NotifyStatus, each from a text table indexed
 * by the language passed in. Nothing is kept between calls.
 */
#include "service/service_status.h"

#include "i18n/format.h"
#include "i18n/service_texts.h"

namespace service {

std::string GroupedCount(std::uint64_t count, i18n::Language language) {
  const std::string digits = std::to_string(count);
  const std::string_view separator = i18n::ServiceDigitGroupSeparator[language];
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in when the digits still to come are a multiple of three: "1234" gets one
    // at i = 1, giving "1,234". The i > 0 test keeps "123" from beginning with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string LineOkStatus(std::uint64_t unsavedLines, i18n::Language language) {
  return i18n::FormatText(i18n::ServiceLineOkFormat[language],
                          {GroupedCount(unsavedLines, language)});
}

std::string WaitingStatus(std::string_view port, i18n::Language language) {
  return i18n::FormatText(i18n::ServiceWaitingFormat[language], {port});
}

std::string StartingStatus(i18n::Language language) {
  return std::string(i18n::ServiceStartingText[language]);
}

std::string StoppingStatus(i18n::Language language) {
  return std::string(i18n::ServiceStoppingText[language]);
}

}  // namespace service
