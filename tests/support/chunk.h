// Hands bytes to the decoder the way the serial component does, but from a
// heap block of exactly their length: under the sanitizers any read past the
// chunk is reported.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "decoder/report_decoder.h"

using Bytes = std::vector<std::uint8_t>;

inline void Feed(decoder::ReportDecoder& d, const Bytes& bytes) {
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  d.ReceiveData(block.get(), bytes.size());
}

inline void Feed(decoder::ReportDecoder& d,
                 std::initializer_list<std::uint8_t> bytes) {
  Feed(d, Bytes(bytes));
}

// States as digits, input 1 first: "1111111111111111".
inline std::string Digits(const decoder::InputStates& states) {
  std::string s;
  for (int v : states) s += static_cast<char>('0' + v);
  return s;
}
