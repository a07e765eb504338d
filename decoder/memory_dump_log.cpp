// Lines of a memory dump: a header naming the inputs, one line per cell.
#include <charconv>

#include "decoder/report_decoder.h"

namespace decoder {

namespace {

constexpr std::size_t kGroupSize = 9;  // eight cell bytes, one unused byte
constexpr std::size_t kCellSize = 8;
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

void ReportDecoder::LogMemoryDump(const std::uint8_t* buffer,
                                  std::size_t length) {
  // p counts the bytes taken so far; byte 1 is the '3'. A group whose eight
  // cell bytes are not all in the chunk writes nothing: no byte past the
  // chunk is ever read.
  for (std::size_t p = 1; p + kCellSize <= length; p += kGroupSize) {
    const std::uint8_t* cell = buffer + p;
    const std::uint8_t year = cell[0], month = cell[1], day = cell[2];

    if (p == 1) AppendDumpHeader(host_.CurrentLanguage());

    line_.clear();
    AppendNumber(line_, 2000u + year);
    line_ += ": ";
    if (month < kStartMarkFrom) {
      AppendNumber(line_, month);
      line_ += ": ";
    } else if (month != kAbsent) {
      host_.AppendLogLine(i18n::StartMarkerLine[host_.CurrentLanguage()]);
      AppendNumber(line_, month - kStartMarkFrom);
      line_ += ": ";
    }
    if (day < kStopMarkFrom) {
      AppendNumber(line_, day);
      line_ += "  ";
    } else if (day != kAbsent) {
      host_.AppendLogLine(i18n::StopMarkerLine[host_.CurrentLanguage()]);
      AppendNumber(line_, day - kStopMarkFrom);
      line_ += "  ";
    }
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
    if (month != kAbsent) {
      host_.AppendLogLine(line_);
    } else {
      host_.AppendLogLine(i18n::EmptyCellText[host_.CurrentLanguage()]);
    }
  }
  host_.AppendLogLine(i18n::SeparatorLine);
}

}  // namespace decoder
