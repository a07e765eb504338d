/*
 * Opens the trace through C stdio and breaks down times with POSIX localtime_r.
 */
#include <cerrno>

#include "comm32/trace_file_platform.h"
#include "ioerror/io_error.h"

namespace comm32 {

std::FILE* CreateTraceFile(const std::string& name, TraceStart start) {
  std::FILE* file =
      std::fopen(name.c_str(), start == TraceStart::kAppend ? "a" : "w");
  if (!file) throw ioerror::IoError(errno);
  return file;
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  // Fills this call's own struct; localtime would share one between threads.
  localtime_r(&moment, &local);
  return local;
}

}  // namespace comm32
