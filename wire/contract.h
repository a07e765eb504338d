// The serial line between the relay control device and the monitor, as both
// sides rely on it: the line's settings at the first start, how the serial
// component cuts what arrives into chunks, and the kinds of report. The
// device simulator keeps its own copy of the report format on purpose, so
// that its tests check the monitor against an independent reading.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wire {

// The line's settings until the operator changes them: port COM2, 9600 bits
// per second, 8 data bits. The line always runs with one stop bit; parity
// and flow control stay as the port driver has them.
inline constexpr const char* kDefaultCommPort = "COM2";
inline constexpr std::uint32_t kDefaultBaudRate = 9600;
inline constexpr std::uint32_t kDefaultDataBits = 8;
inline constexpr int kStopBits = 1;

// The serial component closes a chunk when no byte has come for this many
// milliseconds (ReadInterval), or when it holds kMaxChunk bytes. Each chunk
// is one report; there is no other framing.
inline constexpr int kReadIntervalMs = 25;
inline constexpr std::size_t kMaxChunk = 2048;

// Byte 1 of a report, its kind. Any other value is a status report that
// names no kind.
inline constexpr std::uint8_t kControlStartReport = '0';
inline constexpr std::uint8_t kInputChangeReport = '1';
inline constexpr std::uint8_t kControlStopReport = '2';
inline constexpr std::uint8_t kMemoryDumpReport = '3';

// A memory dump: after byte 1, groups of one cell (eight bytes) and one byte
// that is not examined; the last group may lack that byte.
inline constexpr std::size_t kDumpCellBytes = 8;
inline constexpr std::size_t kDumpGroupBytes = 9;

}  // namespace wire
