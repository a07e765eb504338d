// The benchmark of the relay monitor: decoding, the log view, saving and the
// serial path, measured in one run on this machine. Prints one table; a
// figure with a target says PASS or MISS. scripts/bench builds and runs it.
#include <sched.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench.h"

namespace {

// The figures in brackets repeat the defaults of bench::Options by hand, and the part names those
// of the table in main(); a change there is needed here too.
void Usage() {
  std::puts(
      "relay-bench [options]\n"
      "  --lines N            lines of the log view and save parts (1000000)\n"
      "  --baseline-lines N   lines fed to the QPlainTextEdit baseline (as "
      "--lines;\n"
      "                       0 skips it)\n"
      "  --batch N            lines per chunk when appending (16)\n"
      "  --status-reports N   status reports decoded (200000)\n"
      "  --dumps N            2048-byte memory dumps decoded (2000)\n"
      "  --serial-seconds S   seconds of each serial mode (30)\n"
      "  --reconnects N       hang-ups and returns of the line (10)\n"
      "  --service-starts N   starts of relay-monitord timed to READY (20)\n"
      "  --service-seconds S  seconds of one report a second to the service "
      "(30)\n"
      "  --mqtt-reports N     events timed to the broker's subscriber (2000)\n"
      "  --mqtt-stations N    stations publishing into one broker (1000)\n"
      "  --mqtt-seconds S     seconds of those stations (20)\n"
      "  --only-mqtt          only the broker's parts\n"
      "  --plant-stations N   stations publishing into the plant view (1000)\n"
      "  --plant-seconds S    seconds of their reports (30)\n"
      "  --plant-day-stations N  stations of the simulated day (20; 0: none)\n"
      "  --plant-only         only the plant view's figures\n"
      "  --web-stations N     stations publishing to the recorder's page "
      "(1000)\n"
      "  --web-clients N      clients on its live stream (50)\n"
      "  --web-seconds S      seconds of their reports (20)\n"
      "  --web-burst N        events of the ingest comparison (50000)\n"
      "  --service-only       only the station service's figures\n"
      "  --recorder-events N  events in the recorder's store for its queries\n"
      "                       (10000000)\n"
      "  --recorder-seconds S seconds of 1,000 stations into the recorder "
      "(20)\n"
      "  --quick              a short run: 100000 lines, 20000 for the "
      "baseline,\n"
      "                       3 s per serial mode, 3 reconnects, 10 s of\n"
      "                       plant reports\n"
      "  --only PART          only this part (decoder, view, save,\n"
      "                       memory-cap, serial, timeline, reconnect,\n"
      "                       service, mqtt, plant, recorder, web);\n"
      "                       may be given again");
}

// Reads the arguments from left to right into `o`, so a later option overrides an earlier one.
// Returns false after printing the usage for an unknown option; a missing or unreadable value
// throws, and main() turns both into exit status 2.
bool ParseOptions(int argc, char** argv, bench::Options& o) {
  bool baselineSet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` on to the value, so that the loop does not take it for an option. Numbers are read
    // as double: "1e6" gives 1000000, and a cast to int cuts "2.9" to 2.
    auto value = [&]() -> double {
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      return std::stod(argv[++i]);
    };
    if (arg == "--lines") {
      o.lines = static_cast<int>(value());
    } else if (arg == "--baseline-lines") {
      o.baselineLines = static_cast<int>(value());
      baselineSet = true;
    } else if (arg == "--batch") {
      // Counts that must not be zero are raised to 1 here and below, so "--batch 0" appends single
      // lines.
      o.batch = std::max(1, static_cast<int>(value()));
    } else if (arg == "--status-reports") {
      o.statusReports = static_cast<int>(value());
    } else if (arg == "--dumps") {
      o.dumps = static_cast<int>(value());
    } else if (arg == "--serial-seconds") {
      o.serialSeconds = value();
    } else if (arg == "--reconnects") {
      o.reconnects = std::max(1, static_cast<int>(value()));
    } else if (arg == "--service-starts") {
      o.serviceStarts = std::max(1, static_cast<int>(value()));
    } else if (arg == "--service-seconds") {
      o.serviceSeconds = std::max(1, static_cast<int>(value()));
    } else if (arg == "--service-only") {
      o.serviceOnly = true;
    } else if (arg == "--mqtt-reports") {
      o.mqttReports = std::max(1, static_cast<int>(value()));
    } else if (arg == "--mqtt-stations") {
      o.mqttStations = std::max(1, static_cast<int>(value()));
    } else if (arg == "--mqtt-seconds") {
      o.mqttSeconds = std::max(1.0, value());
    } else if (arg == "--only-mqtt") {
      o.onlyMqtt = true;
    } else if (arg == "--plant-only") {
      o.plantOnly = true;
    } else if (arg == "--plant-stations") {
      o.plantStations = std::max(1, static_cast<int>(value()));
    } else if (arg == "--plant-seconds") {
      o.plantSeconds = value();
    } else if (arg == "--plant-day-stations") {
      // Zero is let through here, since it means no simulated day.
      o.plantDayStations = std::max(0, static_cast<int>(value()));
    } else if (arg == "--web-stations") {
      o.webStations = std::max(1, static_cast<int>(value()));
    } else if (arg == "--web-clients") {
      o.webClients = std::max(1, static_cast<int>(value()));
    } else if (arg == "--web-seconds") {
      o.webSeconds = value();
    } else if (arg == "--web-burst") {
      // 1L, because std::max needs both arguments of one type.
      o.webBurst = std::max(1L, static_cast<long>(value()));
    } else if (arg == "--quick") {
      o.lines = 100'000;
      o.baselineLines = 20'000;
      o.statusReports = 50'000;
      o.dumps = 500;
      o.serialSeconds = 3;
      o.reconnects = 3;
      o.serviceStarts = 5;
      o.serviceSeconds = 5;
      o.mqttReports = 500;
      o.mqttSeconds = 5;
      o.plantSeconds = 10;
      o.webSeconds = 5;
      o.webBurst = 10'000;
      o.recorderIngest = 100'000;
      o.recorderSeconds = 5;
      o.recorderEvents = 1'000'000;
      // Keeps the short baseline of 20000 even when a later --lines asks for more.
      baselineSet = true;
    } else if (arg == "--recorder-events") {
      o.recorderEvents = std::max(1000, static_cast<int>(value()));
    } else if (arg == "--recorder-seconds") {
      o.recorderSeconds = std::max(1.0, value());
    } else if (arg == "--only") {
      // Checks for the value itself, because value() would try to read the part's name as a
      // number.
      if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
      o.only.push_back(argv[++i]);
    } else if (arg == "--help") {
      Usage();
      // Ends the program at once with status 0; returning false would make it 2.
      std::exit(0);
    } else {
      Usage();
      return false;
    }
  }
  if (!baselineSet) o.baselineLines = o.lines;
  return true;
}

// Counts the cores in the process's affinity mask, which may be fewer than the machine has; 0 when
// the mask can't be read.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

}  // namespace

// Sets up an offscreen application in a temporary folder, then runs the chosen parts one after
// another with a single Report, which gathers their missed targets for the summary.
int main(int argc, char** argv) {
  // The plant benchmark's stations, started by the benchmark itself.
  if (argc == 6 && std::strcmp(argv[1], "--plant-publisher") == 0) {
    // Taken before the application and the options are set up, as this process only publishes. The
    // four values are port, stations, seconds and alarmed, in that order.
    return bench::RunPlantPublisher(std::atoi(argv[2]), std::atoi(argv[3]),
                                    std::atof(argv[4]), std::atoi(argv[5]));
  }
  // Must come before QApplication, which picks its platform when made. The last 0 keeps a platform
  // already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Relay Monitor"));
  bench::Options options;
  try {
    if (!ParseOptions(argc, argv, options)) return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  // Whatever the parts write (the serial component's trace file, saves) goes
  // to a temporary folder.
  QTemporaryDir cwd;
  if (!cwd.isValid()) return 2;
  // Relative paths of the parts now lead into the folder. It is removed with `cwd` when main()
  // returns, so `cwd` has to outlive them all.
  std::filesystem::current_path(cwd.path().toStdString());

  std::printf("Relay monitor benchmark\n");
  std::printf("  cores: %u online, %d usable by this process\n",
              std::thread::hardware_concurrency(), UsableCores());
  std::printf(
      "  Qt %s, platform %s, lines of 45 characters, chunks of %d lines\n",
      qVersion(), qPrintable(QGuiApplication::platformName()), options.batch);

  bench::Report report;
  if (!options.only.empty()) {
    // The order of this table is the order of the run, whatever the order on the command line:
    // "--only web --only decoder" runs the decoder first. A part named twice runs once.
    const std::pair<const char*,
                    void (*)(const bench::Options&, bench::Report&)>
        parts[] = {{"decoder", bench::RunDecoder},
                   {"view", bench::RunView},
                   {"save", bench::RunSave},
                   {"memory-cap", bench::RunMemoryCap},
                   {"serial", bench::RunSerial},
                   {"timeline", bench::RunTimeline},
                   {"reconnect", bench::RunReconnect},
                   {"service", bench::RunService},
                   {"mqtt", bench::RunMqtt},
                   {"plant", bench::RunPlant},
                   {"web", bench::RunWeb},
                   {"recorder", bench::RunRecorder}};
    for (const auto& [name, run] : parts) {
      const auto& only = options.only;
      if (std::find(only.begin(), only.end(), name) != only.end()) {
        run(options, report);
      }
    }
  } else if (options.serviceOnly) {
    // --service-only wins over the other two flags, as each later condition rules it out.
    bench::RunService(options, report);
  } else if (!options.plantOnly && !options.onlyMqtt) {
    // These parts need neither --plant-only nor --only-mqtt; the broker, plant, web and recorder
    // parts follow below under conditions of their own.
    bench::RunDecoder(options, report);
    bench::RunView(options, report);
    bench::RunSave(options, report);
    bench::RunMemoryCap(options, report);
    bench::RunSerial(options, report);
    bench::RunTimeline(options, report);
    bench::RunReconnect(options, report);
    bench::RunService(options, report);
  }
  // --only names the broker's and the plant's parts too.
  if (options.only.empty() && !options.plantOnly && !options.serviceOnly) {
    // Runs in a full run and with --only-mqtt.
    bench::RunMqtt(options, report);
  }
  if (options.only.empty() && !options.onlyMqtt && !options.serviceOnly) {
    // Runs in a full run and with --plant-only.
    bench::RunPlant(options, report);
  }
  if (options.only.empty() && !options.onlyMqtt && !options.serviceOnly &&
      !options.plantOnly) {
    // The web and recorder parts run only in a full run, or when named with --only.
    bench::RunWeb(options, report);
  }
  if (options.only.empty() && !options.plantOnly && !options.onlyMqtt &&
      !options.serviceOnly) {
    bench::RunRecorder(options, report);
  }
  report.Summary();
  // A missed target does not change the exit status; it shows only in the printed table and
  // summary.
  return 0;
}
