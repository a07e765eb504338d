// Lines of a memory dump: a header naming the inputs, one line per cell.
#include <charconv>

#include "decoder/report_decoder.h"

namespace decoder {

namespace {

constexpr std::uint8_t kStartMarkFrom = 30;
constexpr std::uint8_t kStopMarkFrom = 40;
constexpr std::uint8_t kAbsent = 255;

void AppendNumber(std::string& line, unsigned value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  line.append(digits, result.ptr);
}

}  // namespace

void ReportDecoder::AppendDumpHeader(i18n::Language language) {
  host_.AppendLogLine(i18n::SeparatorLine);
  for (int t = 0; t < i18n::DumpTitleLineCount[language]; ++t) {
    host_.AppendLogLine(i18n::DumpTitleLines[language][t]);
  }
  for (int i = 0; i < i18n::kInputCount; ++i) {
    line_ = i18n::InputLabelPrefix[host_.CurrentLanguage()];
    line_ += i18n::InputLabelDesignation[i];
    line_ += i18n::InputLabelSuffix;
    line_ += host_.RelayName(i + 1);
    host_.AppendLogLine(line_);
  }
  host_.AppendLogLine(i18n::SeparatorLine);
}

// A month or day byte: below `markFrom` the value itself; 255 nothing; in
// between the mark's own line goes to the log first, then the value less
// `markFrom` joins the cell's line.
void ReportDecoder::AppendMarkedField(
    std::uint8_t value, std::uint8_t markFrom,
    const i18n::PerLanguage<i18n::Text>& marker, i18n::Text separator) {
  if (value == kAbsent) return;
  if (value >= markFrom) {
    host_.AppendLogLine(marker[host_.CurrentLanguage()]);
    value = static_cast<std::uint8_t>(value - markFrom);
  }
  AppendNumber(line_, value);
  line_ += separator;
}

void ReportDecoder::LogMemoryDump(const std::uint8_t* buffer,
                                  std::size_t length) {
  // p counts the bytes taken so far; byte 1 is the '3'. A group whose eight
  // cell bytes are not all in the chunk writes nothing: no byte past the
  // chunk is ever read.
  for (std::size_t p = 1; p + wire::kDumpCellBytes <= length;
       p += wire::kDumpGroupBytes) {
    const std::uint8_t* cell = buffer + p;
    const std::uint8_t year = cell[0], month = cell[1], day = cell[2];

    if (p == 1) {
      AppendDumpHeader(host_.CurrentLanguage());
      host_.OnMemoryDumpBegin();
    }

    line_.clear();
    AppendNumber(line_, 2000u + year);
    line_ += ": ";
    AppendMarkedField(month, kStartMarkFrom, i18n::StartMarkerLine, ": ");
    AppendMarkedField(day, kStopMarkFrom, i18n::StopMarkerLine, "  ");
    AppendNumber(line_, cell[3]);
    line_ += ',';
    AppendNumber(line_, cell[4]);
    line_ += ',';
    AppendNumber(line_, cell[5]);
    line_ += "   ";
    DecodeInputBits(cell[6], cell[7]);
    for (int i = 0; i < i18n::kInputCount; ++i) {
      line_ += input_state_[i] == 1 ? i18n::MarkOn[i] : i18n::MarkOff;
    }
    host_.OnDumpCell({year, month, day, cell[3], cell[4], cell[5]},
                     input_state_);
    if (month != kAbsent) {
      host_.AppendLogLine(line_);
    } else {
      host_.AppendLogLine(i18n::EmptyCellText[host_.CurrentLanguage()]);
    }
  }
  host_.AppendLogLine(i18n::SeparatorLine);
}

}  // namespace decoder
