// Which trace hooks the decoder calls for each kind of chunk, with what, and
// in which order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/report_decoder.h"
#include "tests/support/chunk.h"
#include "tests/support/fake_host.h"

namespace {

// Records the trace calls a decoder makes on its host while it takes in a chunk. Each call becomes
// a short text, so one vector comparison checks the calls, their arguments and their order, and an
// extra call fails it as well as a missing one. The table gives each chunk to a fresh decoder; the
// last two tests check when the states come relative to the output lines, and what a dump leaves
// untouched.
struct TracingHost : FakeHost {
  std::vector<std::string> hooks;
  std::size_t linesBeforeStates = 0;

  void TraceChunkEntry(std::uint8_t b1, std::uint8_t b2,
                       std::uint8_t b3) override {
    hooks.push_back("entry " + std::to_string(b1) + " " + std::to_string(b2) +
                    " " + std::to_string(b3));
  }
  void TraceBitByte(std::uint8_t value) override {
    hooks.push_back("bit " + std::to_string(value));
  }
  void TraceInputStates(const decoder::InputStates& states) override {
    hooks.push_back("states " + Digits(states));
    // Stays 0 if the hook never runs, so the order test fails then too.
    linesBeforeStates = lines.size();
  }
};

struct HookCase {
  const char* name;
  Bytes chunk;
  std::vector<std::string> hooks;
};
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class TraceHooks : public ::testing::TestWithParam<HookCase> {};

TEST_P(TraceHooks, ChunkCallsTheHooksOfItsKind) {
  TracingHost host;
  decoder::ReportDecoder d(host);
  Feed(d, GetParam().chunk);
  EXPECT_EQ(host.hooks, GetParam().hooks);
}

// Bytes a chunk lacks are traced as 0. A set bit gives state 0, lowest bit first: 1 clears the
// first digit and 128 the last of its eight, hence 0111111111111110.
INSTANTIATE_TEST_SUITE_P(
    Chunks, TraceHooks,
    ::testing::Values(
        HookCase{"DumpAlone", {'3'}, {"entry 51 0 0"}},
        HookCase{"DumpTwoBytes", {'3', 170}, {"entry 51 170 0"}},
        HookCase{"DumpOneCell",
                 {'3', 9, 4, 17, 8, 5, 0, 1, 128, 0},
                 {"entry 51 9 4"}},
        HookCase{
            "Change",
            {'1', 1, 128},
            {"entry 49 1 128", "bit 1", "bit 128", "states 0111111111111110"}},
        HookCase{"ChangeOneByte",
                 {'1'},
                 {"entry 49 0 0", "bit 0", "bit 0", "states 1111111111111111"}},
        HookCase{
            "ChangeTwoBytes",
            {'1', 255},
            {"entry 49 255 0", "bit 255", "bit 0", "states 0000000011111111"}},
        HookCase{
            "ChangeLongChunk",
            {'1', 0, 255, '1', 7, 7},
            {"entry 49 0 255", "bit 0", "bit 255", "states 1111111100000000"}},
        HookCase{"Start", {'0', 5, 6}, {"entry 48 5 6", "bit 5", "bit 6"}},
        HookCase{"StartOneByte", {'0'}, {"entry 48 0 0", "bit 0", "bit 0"}},
        HookCase{"Stop", {'2', 0, 255}, {"entry 50 0 255", "bit 0", "bit 255"}},
        HookCase{"NoKind",
                 {'A', 255, 255},
                 {"entry 65 255 255", "bit 255", "bit 255"}},
        HookCase{
            "ZeroKind", {0, 10, 13}, {"entry 0 10 13", "bit 10", "bit 13"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TraceHooksOrder, StatesFollowTheChangeLines) {
  TracingHost host;
  decoder::ReportDecoder d(host);
  Feed(d, {'1', 0, 0});
  EXPECT_EQ(host.lines.size(), 16u);
  // Were the hook called before or between the lines, this count would be below 16.
  EXPECT_EQ(host.linesBeforeStates, 16u);
}

TEST(TraceHooksOrder, DumpDoesNotDecodeItsSecondAndThirdBytes) {
  TracingHost host;
  decoder::ReportDecoder d(host);
  Feed(d, {'1', 170, 85});
  Feed(d, {'3', 0, 0, 0, 0, 0, 0});  // no whole cell
  // The change chunk left 170 as 10101010 and 85 as 01010101, inverted and lowest bit first. Had
  // the dump's zero bytes been decoded, all sixteen digits would be 1.
  EXPECT_EQ(Digits(d.InputState()), "1010101001010101");
}

}  // namespace
