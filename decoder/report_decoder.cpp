#include "decoder/report_decoder.h"

namespace decoder {

void ReportDecoder::ReceiveData(const std::uint8_t* buffer,
                                std::size_t length) {
  if (length == 0) return;
  // A status report always decodes bytes 2 and 3; bytes the chunk does not
  // hold count as 0 (the serial component puts a 0 after the data, and a
  // one-byte chunk's byte 3 is taken as 0 too).
  const std::uint8_t b1 = buffer[0];
  const std::uint8_t b2 = length > 1 ? buffer[1] : 0;
  const std::uint8_t b3 = length > 2 ? buffer[2] : 0;

  host_.TraceChunkEntry(b1, b2, b3);
  if (b1 == wire::kMemoryDumpReport) {
    LogMemoryDump(buffer, length);
    return;
  }
  host_.TraceBitByte(b2);
  host_.TraceBitByte(b3);
  DecodeInputBits(b2, b3);
  LogStatusReport(b1, input_state_);
}

void ReportDecoder::DecodeInputBits(std::uint8_t low, std::uint8_t high) {
  for (int bit = 0; bit < 8; ++bit) {
    input_state_[bit] = (low >> bit) & 1 ? 0 : 1;
    input_state_[bit + 8] = (high >> bit) & 1 ? 0 : 1;
  }
}

void ReportDecoder::ResetDecoderState() { ResetReportedInputState(); }

void ReportDecoder::ResetReportedInputState() { reported_input_state_.fill(0); }

}  // namespace decoder
