// The serial component's own trace file: English progress and error lines,
// written from the UI thread and from the reader thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "comm32/trace_file_platform.h"

namespace comm32 {

class TraceFile {
 public:
  // Creates `name` in the current directory, or empties it (kAppend: goes
  // on after what it holds); throws ioerror::EInOutError when it cannot.
  explicit TraceFile(const std::string& name,
                     TraceStart start = TraceStart::kEmpty);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // One line, with the time of day in front; flushed at once.
  void Line(std::string_view text);

 private:
  std::mutex mutex_;
  std::FILE* file_;
};

}  // namespace comm32
