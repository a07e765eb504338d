#include "tools/local_time.h"

namespace relaysim {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  // The Windows form of localtime_s takes the result first.
  localtime_s(&local, &moment);
  return local;
}

}  // namespace relaysim
