#include "comm32/trace_file.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include "ioerror/io_error.h"

namespace comm32 {

TraceFile::TraceFile(const std::string& name)
    : file_(std::fopen(name.c_str(), "w")) {
  if (!file_) throw ioerror::IoError(errno);
}

TraceFile::~TraceFile() { std::fclose(file_); }

void TraceFile::Line(std::string_view text) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms =
      duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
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
