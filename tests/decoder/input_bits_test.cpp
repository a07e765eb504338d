/*
 * Feeds a fresh decoder one chunk per case and compares the sixteen input states with a string of
 * digits. The byte after the kind holds inputs 1 to 8 and the next one inputs 9 to 16, lowest bit
 * first, and a set bit means state 0.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "decoder/report_decoder.h"
#include "tests/support/fake_host.h"

namespace {

struct BitsCase {
  const char* name;
  std::vector<std::uint8_t> chunk;
  const char* states;  // input 1 first
};
void PrintTo(const BitsCase& c, std::ostream* os) { *os << c.name; }

class InputBits : public ::testing::TestWithParam<BitsCase> {};

TEST_P(InputBits, ChunkGivesTheStates) {
  FakeHost host;
  decoder::ReportDecoder d(host);
  d.ReceiveData(GetParam().chunk.data(), GetParam().chunk.size());
  std::string got;
  for (int s : d.InputState()) got += static_cast<char>('0' + s);
  EXPECT_EQ(got, GetParam().states);
}

// A state byte that the chunk lacks leaves its eight inputs in state 1, a second report in the
// same chunk is not decoded, and an unknown kind still is.
INSTANTIATE_TEST_SUITE_P(
    StatusReports, InputBits,
    ::testing::Values(
        BitsCase{"AllClear", {'1', 0, 0}, "1111111111111111"},
        BitsCase{"AllSet", {'1', 255, 255}, "0000000000000000"},
        BitsCase{"FirstAndLast", {'1', 1, 128}, "0111111111111110"},
        BitsCase{"Alternating", {'1', 170, 85}, "1010101001010101"},
        BitsCase{"TwoBytes", {'1', 255}, "0000000011111111"},
        BitsCase{"OneByte", {'1'}, "1111111111111111"},
        BitsCase{"TwoReportsInOneChunk",
                 {'1', 0, 0, '1', 255, 255},
                 "1111111111111111"},
        BitsCase{"UnknownKind", {'A', 15, 240}, "0000111111110000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
