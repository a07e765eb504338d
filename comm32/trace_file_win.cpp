#include <stdlib.h>

#include <filesystem>

#include "comm32/trace_file_platform.h"
#include "ioerror/io_error.h"

namespace comm32 {

std::FILE* CreateTraceFile(const std::string& name, TraceStart start) {
  const std::filesystem::path path(std::u8string(name.begin(), name.end()));
  std::FILE* file =
      _wfopen(path.c_str(), start == TraceStart::kAppend ? L"a" : L"w");
  // errno holds the runtime's C number; the error texts read the system's
  // own, which the runtime keeps in _doserrno.
  if (!file) throw ioerror::IoError(static_cast<int>(_doserrno));
  return file;
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace comm32
