// A build without the station service: nothing of it to measure.
#include "bench/bench.h"

namespace bench {

void RunService(const Options&, Report& report) {
  report.Section("7. The station service");
  report.Note("not built here (relay-monitord needs Linux and libsystemd)");
}

}  // namespace bench
