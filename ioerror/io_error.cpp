#include "ioerror/io_error.h"

#include <cstdio>

#include "ioerror/system_error_text.h"

namespace ioerror {

// The system's error as the runtime names it.
EInOutError IoError(int code) {
  if (const char* text = SystemErrorText(code)) return EInOutError(text, code);
  char text[32];
  std::snprintf(text, sizeof text, "I/O error %d", code);
  return EInOutError(text, code);
}

}  // namespace ioerror
