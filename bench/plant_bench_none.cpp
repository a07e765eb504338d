#include "bench/bench.h"

namespace bench {

// A build without libmosquitto has no plant view to measure.
void RunPlant(const Options&, Report& report) {
  report.Section("Plant view");
  report.Note("not built: no libmosquitto");
}

int RunPlantPublisher(int, int, double, int) { return 1; }

}  // namespace bench
