// Part 4: the serial path through a pseudo-terminal.
#include "bench/bench.h"

namespace bench {

void RunSerial(const Options&, Report& report) {
  report.Section(
      "4. Serial path through a pseudo-terminal fed by the simulator");
  report.Note(
      "pending: the serial component and the device simulator are not built "
      "yet");
}

}  // namespace bench
