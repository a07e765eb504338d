/*
 * Stamps each line with local time and writes it to one C stream, open from constructor to
 * destructor; the mutex keeps lines from two threads from mixing.
 */
#include "comm32/trace_file.h"

#include <chrono>
#include <ctime>

#include "comm32/trace_file_platform.h"

namespace comm32 {

// CreateTraceFile throws instead of returning null, so Line and the destructor can use file_
// unchecked.
TraceFile::TraceFile(const std::string& name, TraceStart start)
    : file_(CreateTraceFile(name, start)) {}

TraceFile::~TraceFile() { std::fclose(file_); }

void TraceFile::Line(std::string_view text) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  // The part below a second: 61007 ms leaves 7, printed as 007.
  const auto ms =
      duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm local = LocalTime(t);
  char stamp[32];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
  std::lock_guard lock(mutex_);
  // A trace line that cannot be written is not worth failing the port for.
  std::fprintf(file_, "%.*s.%03d %.*s\n", static_cast<int>(n), stamp,
               static_cast<int>(ms), static_cast<int>(text.size()),
               text.data());
  std::fflush(file_);
}

}  // namespace comm32
