// The lines the raw input trace writes for each received chunk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace diag {

// TimeText, " ", DateText: the time comes first.
std::string ArrivalLine(std::string_view timeText, std::string_view dateText);
// The chunk's first three bytes as characters, then " input string". A byte
// that is not printable ASCII shows as \xNN, so the line never breaks.
std::string InputStringLine(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);
// "0num" to "255num".
std::string ByteLine(std::uint8_t value);
// The states as digits 0 or 1, input 1 first.
std::string StatesLine(std::span<const int> states);

}  // namespace diag
