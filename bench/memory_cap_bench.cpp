// Benchmark, the memory cap: a flood of memory dumps into a station whose
// log may take 64 MB, until four times that has been shown. The store must
// stay under the cap, and every line must be in exactly one file.
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "logstore/commit_mark.h"
#include "station/station.h"
#include "tools/device_reports.h"

namespace bench {

namespace {

constexpr std::uint64_t kCap = std::uint64_t{64} << 20;

// Dump `d`: 200 cells, each on a moment of its own.
std::vector<std::uint8_t> Dump(long d) {
  std::vector<relaysim::MemoryCell> cells(200);
  for (int i = 0; i < 200; ++i) {
    relaysim::MemoryCell& c = cells[static_cast<std::size_t>(i)];
    c.year = 2000 + static_cast<int>(d / 8064 % 200);
    c.month = 1 + static_cast<int>(d / 672 % 12);
    c.day = 1 + static_cast<int>(d / 24 % 28);
    c.hour = static_cast<int>(d % 24);
    c.minute = i / 4;
    c.second = i % 4 * 15;
    c.bits = static_cast<std::uint16_t>(d * 7 + i);
  }
  return relaysim::MemoryDumpReport(cells);
}

// An order-free sum of the lines' checksums, and their count: a line twice
// or missing changes it.
struct LineSum {
  std::uint64_t sum = 0;
  std::uint64_t lines = 0;
  void Add(std::string_view line) {
    sum += logstore::Checksum(line);
    ++lines;
  }
  bool operator==(const LineSum&) const = default;
};

LineSum SumOfFiles(const std::filesystem::path& folder) {
  LineSum all;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().extension() != ".txt") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      all.Add(line);
    }
  }
  return all;
}

std::unique_ptr<station::Station> MakeStation(const std::filesystem::path& dir,
                                              std::uint64_t cap, bool journal) {
  station::StationOptions o;
  o.logDirectory = dir / "logs";
  if (journal) o.journalFolder = dir / "journal";
  o.logMemoryCap = cap;
  auto s = std::make_unique<station::Station>(std::move(o));
  StationSettings settings = DesignerSettings();
  settings.clearAfterSave = true;
  s->SetSettings(settings);
  return s;
}

}  // namespace

void RunMemoryCap(const Options&, Report& report) {
  report.Section(
      "3b. Memory cap: memory dumps of 200 cells at full speed into a station "
      "whose log may take 64 MB, until 256 MB of lines were shown (Save box "
      "ticked)");
  QTemporaryDir dir;
  if (!dir.isValid()) {
    report.Note("no temporary folder");
    return;
  }
  const std::filesystem::path folder = dir.path().toStdString();
  const std::filesystem::path cwd = std::filesystem::current_path();
  auto capped = MakeStation(folder / "capped", kCap, true);
  // What the lines are, from a station that is emptied after each dump.
  auto reference = MakeStation(folder / "reference", kCap, false);
  int saves = 0;
  QObject::connect(capped.get(), &station::Station::saved, capped.get(),
                   [&](station::SaveReason, const QString&) { ++saves; });
  LineSum shown;
  std::uint64_t shownBytes = 0;
  std::size_t most = 0;
  const std::size_t heapBefore = HeapBytes();
  std::size_t heapMost = 0;
  double feeding = 0;
  for (long d = 0; shownBytes < 4 * kCap; ++d) {
    const std::vector<std::uint8_t> dump = Dump(d);
    reference->ReceiveChunk(dump.data(), dump.size());
    reference->Log().ForEachLine([&](std::string_view line) {
      shown.Add(line);
      shownBytes += line.size() + 2;
    });
    reference->Log().Clear();
    const auto t = Clock::now();
    capped->ReceiveChunk(dump.data(), dump.size());
    feeding += SecondsSince(t);
    most = std::max(most, capped->Log().BytesReserved());
    if (d % 64 == 0) heapMost = std::max(heapMost, HeapBytes());
  }
  capped->Save();  // what the cap had not saved yet
  std::filesystem::current_path(cwd);
  const LineSum saved = SumOfFiles(folder / "capped" / "logs");

  report.Row("lines shown", Num(static_cast<double>(shown.lines)));
  report.Row("early saves at the cap", Num(saves - 1.0));
  // A chunk's lines may open one more block of 1 MiB before the cap acts.
  report.Row("the store's memory at its most, of a cap of 64 MiB",
             Num(most / 1048576.0, 1) + " MiB", "<= 66 MiB",
             most <= kCap + (std::uint64_t{2} << 20));
  report.Row(
      "the heap's growth at its most",
      Num((heapMost > heapBefore ? heapMost - heapBefore : 0) / 1048576.0, 1) +
          " MiB");
  report.Row("lines per second into the capped station, its saves included",
             Num(static_cast<double>(shown.lines) / feeding));
  report.Row("every line in exactly one file", saved == shown ? "yes" : "no",
             "yes", saved == shown);
}

}  // namespace bench
