// Which state hooks the decoder calls for each kind of chunk, with what, and
// after which lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/report_decoder.h"
#include "tests/support/chunk.h"
#include "tests/support/fake_host.h"

namespace {

// Records each hook call as text, in order, while the base class goes on collecting lines. The
// number after "after" is how many lines had been written by then, which pins the hook's place
// among them.
struct StateHost : FakeHost {
  std::vector<std::string> hooks;

  void OnStatusReport(std::uint8_t kind,
                      const decoder::InputStates& states) override {
    hooks.push_back("report " + std::string(1, static_cast<char>(kind)) + " " +
                    Digits(states) + " after " + std::to_string(lines.size()));
  }
  void OnMemoryDumpBegin() override {
    hooks.push_back("dump after " + std::to_string(lines.size()));
  }
  // The bytes are recorded as the hook gets them, with the marks still in: month 34 and day 51
  // arrive as such, not as 4 and 11.
  void OnDumpCell(const decoder::DumpCellBytes& c,
                  const decoder::InputStates& states) override {
    hooks.push_back("cell " + std::to_string(c.year) + " " +
                    std::to_string(c.month) + " " + std::to_string(c.day) +
                    " " + std::to_string(c.hour) + " " +
                    std::to_string(c.minute) + " " + std::to_string(c.second) +
                    " " + Digits(states));
  }
};

struct HookCase {
  const char* name;
  Bytes chunk;
  std::vector<std::string> hooks;
};
void PrintTo(const HookCase& c, std::ostream* os) { *os << c.name; }

class StateHooks : public ::testing::TestWithParam<HookCase> {};

TEST_P(StateHooks, CallsTheHooksOfItsKind) {
  StateHost host;
  decoder::ReportDecoder d(host);
  Feed(d, GetParam().chunk);
  EXPECT_EQ(host.hooks, GetParam().hooks);
}

// A start or stop report calls its hook after its 19 lines. A change report calls it after one
// line per changed input, and also when no line was written; a new decoder compares with all
// zeros, so the single byte '1' gives 16 lines. The dump hook comes after the 19 header lines and
// only if there is a whole cell. An empty cell reaches the cell hook too, but a last group of
// seven bytes does not.
INSTANTIATE_TEST_SUITE_P(
    Chunks, StateHooks,
    ::testing::Values(
        HookCase{"ControlStart",
                 {'0', 0x01, 0x80},
                 {"report 0 0111111111111110 after 19"}},
        HookCase{"InputChange",
                 {'1', 0xaa, 0x55},
                 {"report 1 1010101001010101 after 8"}},
        HookCase{"InputChangeOfNoChange",
                 {'1', 0xff, 0xff},
                 {"report 1 0000000000000000 after 0"}},
        HookCase{"ControlStop",
                 {'2', 0xff, 0x00},
                 {"report 2 0000000011111111 after 19"}},
        HookCase{
            "OneByteReport", {'1'}, {"report 1 1111111111111111 after 16"}},
        HookCase{"NoKind", {'A', 0, 0}, {}},
        HookCase{"DumpWithoutCells", {'3'}, {}},
        HookCase{"DumpCells",
                 {'3', 9, 34, 51, 8, 5, 0, 1, 128, '3', 255, 255, 45, 255, 255,
                  255, 0, 0},
                 {"dump after 19", "cell 9 34 51 8 5 0 0111111111111110",
                  "cell 255 255 45 255 255 255 1111111111111111"}},
        HookCase{"DumpsLastGroupTooShort",
                 {'3', 9, 4, 17, 8, 5, 0, 0, 0, 0, 10, 1, 1, 0, 0, 0, 0},
                 {"dump after 19", "cell 9 4 17 8 5 0 1111111111111111"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every value of the two state bytes reaches the hook as the log's states.
TEST(StateHooks, EveryByteValueOfTheStates) {
  StateHost host;
  decoder::ReportDecoder d(host);
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    host.hooks.clear();
    // The second byte is the complement of the first, so mixing up the two bytes shows. For v = 1
    // the digits are 01111111 followed by 10000000.
    Feed(d, {'1', b, static_cast<std::uint8_t>(255 - v)});
    ASSERT_EQ(host.hooks.size(), 1u);
    std::string digits;
    for (int bit = 0; bit < 8; ++bit) digits += (v >> bit) & 1 ? '0' : '1';
    for (int bit = 0; bit < 8; ++bit) {
      digits += ((255 - v) >> bit) & 1 ? '0' : '1';
    }
    // "report 1 " is 9 characters long and the states take 16. The line count behind them is cut
    // off because it grows over the loop, as only the hooks are cleared.
    EXPECT_EQ(host.hooks[0].substr(9, 16), digits) << "byte " << v;
  }
}

}  // namespace
