#include "bench/bench.h"

namespace bench {

void RunWeb(const Options&, Report& report) {
  report.Section("Recorder's page");
  report.Note("not measured: this build has no relay-recorder page");
}

}  // namespace bench
