#include "tools/local_time.h"

namespace relaysim {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  // Converts with localtime_r, which fills our own struct, not shared storage.
  localtime_r(&moment, &local);
  return local;
}

}  // namespace relaysim
