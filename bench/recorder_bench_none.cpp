// Built without the recorder: its rows say so.
#include "bench/bench.h"

namespace bench {

void RunRecorder(const Options&, Report& report) {
  report.Section("Recorder");
  report.Note("built without relay-recorder: not measured");
}

}  // namespace bench
