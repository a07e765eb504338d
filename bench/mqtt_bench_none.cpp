// Built without libmosquitto: the broker's rows say so.
#include "bench/bench.h"

namespace bench {

void RunMqtt(const Options&, Report& report) {
  report.Section("7. The plant's broker");
  report.Note("built without libmosquitto: not measured");
}

}  // namespace bench
