// Lines of start, change and stop reports.
#include "decoder/report_decoder.h"

namespace decoder {

namespace {
i18n::Text Word(const i18n::StateWords& words, int state) {
  return state == 1 ? words.on : words.off;
}
}  // namespace

// The reported states are the baseline for change reports: a start report sets it, a change report
// updates it input by input, and a stop report clears it.
void ReportDecoder::LogStatusReport(std::uint8_t kind,
                                    const InputStates& states) {
  // The state words are chosen once per report, before the kind is looked at.
  const i18n::Language language = host_.CurrentLanguage();
  const i18n::StateWords& words = i18n::StateWord[language];

  switch (kind) {
    case wire::kControlStartReport:
      AppendListing(words, i18n::StartHeaderSuffix[host_.CurrentLanguage()],
                    states);
      reported_input_state_ = states;
      host_.OnStatusReport(kind, states);
      break;
    // Only inputs that differ from the baseline get a line: if input 3 was last reported as 0 and
    // is now 1, one line is written, and the same report repeated writes none.
    case wire::kInputChangeReport:
      for (int i = 0; i < i18n::kInputCount; ++i) {
        if (states[i] == reported_input_state_[i]) continue;
        reported_input_state_[i] = states[i];
        line_ = host_.RelayName(i + 1);
        line_ += "  ";
        line_ += Word(words, states[i]);
        line_ += "  ";
        line_ += host_.DateText();
        line_ += ' ';
        line_ += host_.TimeText();
        host_.AppendLogLine(line_);
      }
      // Reached even when no input changed, so a repeated report is still traced and passed on.
      host_.TraceInputStates(states);
      host_.OnStatusReport(kind, states);
      break;
    case wire::kControlStopReport:
      AppendListing(words, i18n::StopHeaderSuffix[host_.CurrentLanguage()],
                    states);
      // A change report that comes next, with no start report between, lists just the inputs at
      // state 1.
      reported_input_state_.fill(0);
      host_.OnStatusReport(kind, states);
      break;
    // Other kinds write no line and leave the baseline as it was.
    default:
      break;
  }
}

void ReportDecoder::AppendListing(const i18n::StateWords& words,
                                  i18n::Text suffix,
                                  const InputStates& states) {
  host_.AppendLogLine(i18n::SeparatorLine);
  line_ = host_.DateText();
  line_ += ' ';
  line_ += host_.TimeText();
  line_ += suffix;
  host_.AppendLogLine(line_);
  for (int i = 0; i < i18n::kInputCount; ++i) {
    line_ = host_.RelayName(i + 1);
    line_ += "  ";
    line_ += Word(words, states[i]);
    host_.AppendLogLine(line_);
  }
  host_.AppendLogLine(i18n::SeparatorLine);
}

}  // namespace decoder
