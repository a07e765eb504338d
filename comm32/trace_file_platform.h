// What the trace file needs of the system: a file opened by name, and the
// local time of a clock reading.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

namespace comm32 {

// How an opened trace file starts: empty, or after what it already holds.
enum class TraceStart { kEmpty, kAppend };

// Opens the file `name` (UTF-8) for writing, created when missing, emptied
// or appended to as `start` says. Throws ioerror::EInOutError with the
// system's own error number when it cannot.
std::FILE* CreateTraceFile(const std::string& name, TraceStart start);

// `moment` as local broken-down time; safe from any thread.
std::tm LocalTime(std::time_t moment);

}  // namespace comm32
