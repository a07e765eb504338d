/*
 * Tracks whether a run's line is open or away, and words the log lines about it. LineWatch takes
 * the time from its caller: LineLost notes the start of an absence, LineBack measures from it, and
 * AwayText turns the result into hours, minutes and seconds. The line builders share one layout
 * and differ in their word and details; LineLostReason supplies the reason text for a loss.
 */
#include "station/reconnect.h"

#include "i18n/format.h"

namespace reconnect {

void LineWatch::RunStarted() {
  running_ = true;
  waiting_ = false;
  newLines_ = true;  // the start line
}

void LineWatch::RunEnded() {
  running_ = false;
  waiting_ = false;
}

LineWatch::Loss LineWatch::LineLost(Clock::time_point now) {
  // A repeated loss while waiting must not move lostAt_, or the time away would count only from
  // the latest failure.
  if (!waiting_) lostAt_ = now;  // the line has been away since the first
  waiting_ = true;
  // Read before the reset below: the first loss after new lines gives true, a second one with no
  // data between gives false.
  const Loss loss{newLines_};
  newLines_ = false;
  return loss;
}

Clock::duration LineWatch::LineBack(Clock::time_point now) {
  waiting_ = false;
  return now - lostAt_;
}

std::string AwayText(Clock::duration away) {
  using namespace std::chrono;
  // Zero or a negative span gives 0; 1200 ms rounds up to 2.
  const long long s =
      away <= Clock::duration::zero() ? 0 : ceil<seconds>(away).count();
  // Built in place: g++ 12 at -O3 takes "0" + to_string(n) for an
  // overlapping copy (-Wrestrict).
  auto twoDigits = [](long long n) {
    std::string text = std::to_string(n);
    if (n < 10) text.insert(text.begin(), '0');
    return text;
  };
  // For 3725 s: 3725 / 3600 is 1, 3725 / 60 % 60 is 62 % 60 = 2, and 3725 % 60 is 5, so "1:02:05".
  // Hours are not padded and do not wrap at 24.
  return std::to_string(s / 3600) + ":" + twoDigits(s / 60 % 60) + ":" +
         twoDigits(s % 60);
}

namespace {

std::string DatedLine(std::string_view word, std::string_view date,
                      std::string_view time, const std::string& details) {
  // No blank is put between word and date, so a separator there has to come with the word itself.
  std::string line(word);
  line.append(date).append(" ").append(time).append(" ").append(details);
  return line;
}

}  // namespace

std::string LineLostReason(comm32::ErrorKind kind,
                           std::string_view systemReason,
                           i18n::Language language) {
  using comm32::ErrorKind;
  switch (kind) {
    case ErrorKind::kHangUp:
      return std::string(i18n::LineHungUpText[language]);
    case ErrorKind::kPortMissing:
      return std::string(i18n::PortMissingText[language]);
    case ErrorKind::kPortBusy:
      return std::string(i18n::PortBusyText[language]);
    case ErrorKind::kOpenFailed:
      return std::string(i18n::PortNotOpenedText[language]);
    // Kinds without a text of ours pass the system's reason through unchanged, whatever the
    // language.
    default:
      return std::string(systemReason);
  }
}

std::string OtherDeviceLine(i18n::Language language, std::string_view date,
                            std::string_view time, std::string_view port,
                            std::string_view found, std::string_view expected) {
  return DatedLine(i18n::OtherDeviceWord[language], date, time,
                   i18n::FormatText(i18n::OtherDeviceDetailFormat[language],
                                    {port, found, expected}));
}

std::string LineLostLine(i18n::Language language, std::string_view date,
                         std::string_view time, std::string_view port,
                         std::string_view reason) {
  return DatedLine(
      i18n::LineLostWord[language], date, time,
      i18n::FormatText(i18n::LineLostDetailFormat[language], {port, reason}));
}

std::string PortNotOpenedLine(i18n::Language language, std::string_view date,
                              std::string_view time, std::string_view port,
                              std::string_view reason) {
  return DatedLine(i18n::PortNotOpenedWord[language], date, time,
                   i18n::FormatText(i18n::PortNotOpenedDetailFormat[language],
                                    {port, reason}));
}

std::string LineBackLine(i18n::Language language, std::string_view date,
                         std::string_view time, std::string_view port,
                         Clock::duration away) {
  return DatedLine(i18n::LineBackWord[language], date, time,
                   i18n::FormatText(i18n::LineBackDetailFormat[language],
                                    {port, AwayText(away)}));
}

}  // namespace reconnect
