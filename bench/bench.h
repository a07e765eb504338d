// The benchmark's shared parts: options, the printed table, measurements.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TForm1;

namespace bench {

struct Options {
  int lines = 1'000'000;          // lines of the log view and save parts
  int baselineLines = 1'000'000;  // lines fed to the QPlainTextEdit baseline
  int batch = 16;                 // lines per chunk when appending
  int statusReports = 200'000;
  int dumps = 2'000;
  double serialSeconds = 30;
  int mqttReports = 2'000;  // events timed to the subscriber
  int mqttStations = 1'000;
  double mqttSeconds = 20;  // of the many stations
  bool onlyMqtt = false;
  int reconnects = 10;              // hang-ups and returns of the line
  int serviceStarts = 20;           // starts of relay-monitord timed to READY=1
  int serviceSeconds = 30;          // seconds of one report a second
  int plantStations = 1'000;        // stations publishing to the plant view
  double plantSeconds = 30;         // of their reports
  int plantDayStations = 20;        // stations of the simulated day
  bool plantOnly = false;           // skips every other part
  bool serviceOnly = false;         // the station service's part alone
  int recorderIngest = 500'000;     // events through the broker
  int recorderStations = 1'000;     // at one event a second
  double recorderSeconds = 20;      // of those stations
  int recorderEvents = 10'000'000;  // in the store for the queries
  int webStations = 1'000;  // stations publishing to the recorder's page
  int webClients = 50;      // clients on its live stream
  double webSeconds = 20;   // of their reports
  long webBurst = 50'000;   // events of the ingest comparison
  // --only: exactly these parts (decoder view save serial timeline
  // reconnect service mqtt plant recorder web); empty: as the flags
  // above say.
  std::vector<std::string> only;
};

// Prints figures as rows of one table; a row with a target says PASS or MISS.
class Report {
 public:
  void Section(const std::string& title);
  void Row(const std::string& figure, const std::string& value,
           const std::string& target = {}, std::optional<bool> met = {});
  void Note(const std::string& text);
  // The targets missed, or that all were met.
  void Summary();

 private:
  std::vector<std::string> missed_;
  int met_ = 0;
};

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}
inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Resident memory of the process (/proc/self/statm) and bytes allocated
// from the heap (mallinfo2), for before/after differences.
std::size_t ResidentBytes();
std::size_t HeapBytes();

// The p-th percentile (0..100) of `values`.
double Percentile(std::vector<double> values, double p);
double Mean(const std::vector<double>& values, std::size_t from,
            std::size_t to);

// 1234567.8 -> "1,234,568"; with decimals, "1,234,567.80".
std::string Num(double value, int decimals = 0);

// A 45-character log line, different for every `n`.
struct LineMaker {
  char text[64];
  std::size_t Make(long n);
};

// A 2048-byte memory dump report of 227 cells.
std::vector<std::uint8_t> BenchMemoryDump();

// Runs the event loop for `ms` milliseconds (untimed pauses).
void Idle(int ms);
// Empties the window's station's log (and trace, when asked) between two
// measurements, and its views show them anew.
void EmptyStores(TForm1& form, bool trace);

void RunDecoder(const Options& options, Report& report);
void RunView(const Options& options, Report& report);
void RunSave(const Options& options, Report& report);
void RunMemoryCap(const Options& options, Report& report);
void RunSerial(const Options& options, Report& report);
void RunTimeline(const Options& options, Report& report);
void RunReconnect(const Options& options, Report& report);
void RunService(const Options& options, Report& report);
void RunMqtt(const Options& options, Report& report);
void RunPlant(const Options& options, Report& report);
void RunWeb(const Options& options, Report& report);
void RunRecorder(const Options& options, Report& report);
// The stations' side of RunPlant, in a process of its own.
int RunPlantPublisher(int port, int stations, double seconds, int alarmed);

}  // namespace bench
