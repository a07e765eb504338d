// Takes each received chunk as one device report and writes its log lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "decoder/decoder_host.h"
#include "wire/contract.h"

namespace decoder {

class ReportDecoder {
 public:
  explicit ReportDecoder(DecoderHost& host) : host_(host) {}

  // One chunk of 1..wire::kMaxChunk bytes is one report. Never reads past
  // `length`.
  void ReceiveData(const std::uint8_t* buffer, std::size_t length);

  // Fills InputState from the two state bytes: a clear bit is state 1.
  void DecodeInputBits(std::uint8_t low, std::uint8_t high);
  void ResetDecoderState();
  void ResetReportedInputState();

  void LogStatusReport(std::uint8_t kind, const InputStates& states);
  void LogMemoryDump(const std::uint8_t* buffer, std::size_t length);

  const InputStates& InputState() const { return input_state_; }
  const InputStates& ReportedInputState() const {
    return reported_input_state_;
  }

 private:
  void AppendListing(const i18n::StateWords& words, i18n::Text suffix,
                     const InputStates& states);
  void AppendDumpHeader(i18n::Language language);
  void AppendMarkedField(std::uint8_t value, std::uint8_t markFrom,
                         const i18n::PerLanguage<i18n::Text>& marker,
                         i18n::Text separator);

  DecoderHost& host_;
  InputStates input_state_{};
  InputStates reported_input_state_{};
  std::string line_;  // reused for every line built, to spare allocations
};

}  // namespace decoder
