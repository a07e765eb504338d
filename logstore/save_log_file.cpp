#include "logstore/save_log_file.h"

namespace logstore {

std::string LogFileName(std::string_view dateText, std::string_view timeText) {
  (void)dateText, (void)timeText;
  throw EInOutError("I/O error 0", 0);  // filled in with the log saver
}

std::filesystem::path SaveLogFile(const std::filesystem::path&,
                                  std::string_view, std::string_view,
                                  const LogLines&) {
  throw EInOutError("I/O error 0", 0);  // filled in with the log saver
}

}  // namespace logstore
