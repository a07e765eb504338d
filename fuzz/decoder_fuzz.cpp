// Feeds any bytes to the decoder as a sequence of chunks, with the language,
// the relay names and the Start COM reset driven by the input too, and checks
// every line written: only bytes the texts, the numbers, the clock and the
// names can give, the line counts each kind of report allows, and states that
// are 0 or 1.
//
// The input is a sequence of steps; each starts with one byte whose value
// modulo 5 selects the step:
//   0, 1  a chunk: two bytes give its length, 1 + (value % 2048), and the
//         bytes that follow are the chunk (fewer when the input ends first);
//   2     the language: one byte, modulo 3;
//   3     a relay name: one byte selects the input (modulo 16), one byte the
//         length (modulo 33), and that many bytes are the name;
//   4     ResetDecoderState, as Start COM does.
// A missing byte reads as 0.
//
// The state hooks feed the states over time as the window does: every chunk
// moves the clock by (the high length byte / 8) % 8 - 2 seconds, so that it
// steps back now and then, and step 4 starts a run. After each chunk the
// model holds the report's states and the dump's cells in time order; at
// the end every lane's bands follow each other and the quick column summary
// equals the stretch-by-stretch one.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/report_decoder.h"
#include "diag/trace_lines.h"
#include "i18n/texts.h"
#include "timeline/dump_timeline.h"
#include "timeline/run_timeline.h"
#include "wire/contract.h"

namespace {

constexpr std::string_view kDate = "21.01.2010";
constexpr std::string_view kTime = "14:05:09";

[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "decoder_fuzz: %s: \"", what);
  for (unsigned char c : line) {
    if (c >= 0x20 && c < 0x7f) {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", c);
    }
  }
  std::fprintf(stderr, "\"\n");
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  std::uint8_t Byte() { return AtEnd() ? 0 : data_[pos_++]; }
  // Up to n bytes, fewer when the input ends.
  std::string_view Take(std::size_t n) {
    n = std::min(n, size_ - pos_);
    std::string_view taken(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

struct Host : decoder::DecoderHost {
  i18n::Language language = i18n::lgLatvian;
  std::array<std::string, i18n::kInputCount> names;
  std::vector<std::string> lines;
  std::vector<std::string> trace;

  void AppendLogLine(std::string_view line) override {
    lines.emplace_back(line);
  }
  i18n::Language CurrentLanguage() const override { return language; }
  std::string RelayName(int input) const override {
    return names.at(input - 1);
  }
  std::string DateText() const override { return std::string(kDate); }
  std::string TimeText() const override { return std::string(kTime); }
  void TraceChunkEntry(std::uint8_t b1, std::uint8_t b2,
                       std::uint8_t b3) override {
    trace.push_back(diag::ArrivalLine(kTime, kDate));
    trace.push_back(diag::InputStringLine(b1, b2, b3));
  }
  void TraceBitByte(std::uint8_t value) override {
    trace.push_back(diag::ByteLine(value));
  }
  void TraceInputStates(const decoder::InputStates& states) override {
    trace.push_back(diag::StatesLine(states));
  }

  timeline::Seconds now = 1'000'000'000;
  timeline::RunTimeline run;
  timeline::DumpTimeline dump;
  int reports = 0;
  std::size_t dumpCells = 0;
  void OnStatusReport(std::uint8_t,
                      const decoder::InputStates& states) override {
    run.AddReport(now, timeline::PackStates(states));
    ++reports;
  }
  void OnMemoryDumpBegin() override {
    dump.BeginDump();
    dumpCells = 0;
  }
  void OnDumpCell(const decoder::DumpCellBytes& c,
                  const decoder::InputStates& states) override {
    dump.AddCell({c.year, c.month, c.day, c.hour, c.minute, c.second},
                 timeline::PackStates(states));
    ++dumpCells;
  }
};

void CheckTimeline(const Host& host, const decoder::ReportDecoder& d,
                   std::uint8_t kind, int reportsBefore) {
  const bool listed = kind == wire::kControlStartReport ||
                      kind == wire::kInputChangeReport ||
                      kind == wire::kControlStopReport;
  if (host.reports != reportsBefore + (listed ? 1 : 0)) {
    Fail("a status report reached the timeline a wrong number of times", "");
  }
  if (listed &&
      host.run.CurrentStates() != timeline::PackStates(d.InputState())) {
    Fail("the timeline's states differ from the report's", "");
  }
  if (kind == wire::kMemoryDumpReport && host.dump.HasDump()) {
    const auto& cells = host.dump.Cells();
    if (cells.size() + static_cast<std::size_t>(host.dump.EmptyCells() +
                                                host.dump.UndatedCells()) !=
        host.dumpCells) {
      Fail("a dump cell was lost", "");
    }
    for (std::size_t i = 1; i < cells.size(); ++i) {
      if (cells[i - 1].at > cells[i].at) Fail("dump cells out of order", "");
    }
  }
}

void CheckBands(const timeline::StatesOverTime& states, timeline::Seconds now) {
  for (int lane = 0; lane < timeline::kLaneCount; ++lane) {
    const std::vector<timeline::Band> bands =
        timeline::Bands(states, lane, now);
    for (std::size_t i = 0; i < bands.size(); ++i) {
      if (bands[i].from > bands[i].to) Fail("a band ends before it starts", "");
      if (i > 0 && bands[i - 1].to != bands[i].from) {
        Fail("bands do not follow each other", "");
      }
    }
  }
  const auto extent = states.Extent(now);
  if (!extent) return;
  const double span = static_cast<double>(extent->second - extent->first) + 1;
  for (double parts : {7.0, 300.0, 5000.0}) {
    std::vector<timeline::ColumnSummary> quick(300), each(300);
    const double from = static_cast<double>(extent->first) - span / 10;
    states.Summarise(from, span / parts, now, quick);
    states.timeline::StatesOverTime::Summarise(from, span / parts, now, each);
    for (std::size_t c = 0; c < quick.size(); ++c) {
      if (quick[c].on != each[c].on || quick[c].off != each[c].off ||
          quick[c].unknown != each[c].unknown) {
        Fail("the quick column summary differs", "");
      }
    }
  }
}

using ByteSet = std::bitset<256>;

void Add(ByteSet& set, std::string_view text) {
  for (unsigned char c : text) set.set(c);
}

// Every byte the decoder's own texts, numbers and the clock can give.
ByteSet TextBytes() {
  ByteSet set;
  for (int l = 0; l < i18n::kLanguageCount; ++l) {
    Add(set, i18n::StateWord[l].on);
    Add(set, i18n::StateWord[l].off);
    Add(set, i18n::StartHeaderSuffix[l]);
    Add(set, i18n::StopHeaderSuffix[l]);
    for (std::string_view title : i18n::DumpTitleLines[l]) Add(set, title);
    Add(set, i18n::InputLabelPrefix[l]);
    Add(set, i18n::StartMarkerLine[l]);
    Add(set, i18n::StopMarkerLine[l]);
    Add(set, i18n::EmptyCellText[l]);
  }
  for (int i = 0; i < i18n::kInputCount; ++i) {
    Add(set, i18n::InputLabelDesignation[i]);
    Add(set, i18n::MarkOn[i]);
  }
  Add(set, i18n::InputLabelSuffix);
  Add(set, i18n::MarkOff);
  Add(set, i18n::SeparatorLine);
  Add(set, "0123456789:, ");
  Add(set, kDate);
  Add(set, kTime);
  return set;
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    std::size_t more;
    if (c < 0x80) {
      more = 0;
    } else if ((c & 0xe0) == 0xc0) {
      more = 1;
    } else if ((c & 0xf0) == 0xe0) {
      more = 2;
    } else if ((c & 0xf8) == 0xf0) {
      more = 3;
    } else {
      return false;
    }
    if (s.size() - i <= more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    }
    i += more + 1;
  }
  return true;
}

void CheckStates(const decoder::InputStates& states) {
  for (int s : states) {
    if (s != 0 && s != 1) Fail("a state is neither 0 nor 1", "");
  }
}

void CheckChunk(const Host& host, const decoder::ReportDecoder& d,
                const std::uint8_t* chunk, std::size_t length,
                const ByteSet& allowed, bool namesAreUtf8) {
  for (const std::string& line : host.lines) {
    if (line.empty()) Fail("empty log line", line);
    for (unsigned char c : line) {
      if (!allowed.test(c)) Fail("log line holds a foreign byte", line);
    }
    if (namesAreUtf8 && !ValidUtf8(line)) Fail("log line is not UTF-8", line);
  }
  for (const std::string& line : host.trace) {
    for (unsigned char c : line) {
      if (c < 0x20 || c >= 0x7f) Fail("trace line not printable", line);
    }
  }
  CheckStates(d.InputState());
  CheckStates(d.ReportedInputState());

  const std::size_t n = host.lines.size();
  const std::uint8_t kind = chunk[0];
  if (kind == wire::kMemoryDumpReport) {
    if (host.trace.size() != 2) Fail("dump trace is not two lines", "");
    const std::size_t cells = length / 9;
    const std::size_t header =
        3 + i18n::kInputCount + i18n::DumpTitleLineCount[host.language];
    const bool fits =
        cells == 0 ? n == 1 : n >= header + cells && n <= header + 3 * cells;
    if (!fits) Fail("dump has a wrong number of lines", "");
    if (host.lines.back() != i18n::SeparatorLine) {
      Fail("dump does not end in the separator", host.lines.back());
    }
    return;
  }
  const bool change = kind == wire::kInputChangeReport;
  if (host.trace.size() != (change ? 5u : 4u)) {
    Fail("status report traces a wrong number of lines", "");
  }
  if (kind == wire::kControlStartReport || kind == wire::kControlStopReport) {
    if (n != 19) Fail("listing is not 19 lines", "");
    if (host.lines.front() != i18n::SeparatorLine ||
        host.lines.back() != i18n::SeparatorLine) {
      Fail("listing not framed by separators", "");
    }
  } else if (change) {
    if (n > 16) Fail("change report writes more than 16 lines", "");
  } else if (n != 0) {
    Fail("report of no kind writes lines", host.lines.front());
  }
  if (kind == wire::kControlStopReport) {
    for (int s : d.ReportedInputState()) {
      if (s != 0) Fail("stop report leaves a reported state 1", "");
    }
  } else if ((kind == wire::kControlStartReport || change) &&
             d.ReportedInputState() != d.InputState()) {
    Fail("reported states differ from the decoded ones", "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const ByteSet kTextBytes = TextBytes();
  Host host;
  for (int i = 0; i < i18n::kInputCount; ++i) {
    host.names[i] = std::string(i18n::DefaultRelayName[i]);
  }
  ByteSet allowed = kTextBytes;
  for (const std::string& name : host.names) Add(allowed, name);
  bool namesAreUtf8 = true;
  decoder::ReportDecoder d(host);

  Input in(data, size);
  while (!in.AtEnd()) {
    switch (in.Byte() % 5) {
      case 0:
      case 1: {
        const unsigned high = in.Byte();
        const unsigned value = high << 8 | in.Byte();
        const std::string_view bytes = in.Take(1 + value % wire::kMaxChunk);
        if (bytes.empty()) break;
        // A block of exactly the chunk's length: a read past it is caught.
        std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), chunk.get());
        host.lines.clear();
        host.trace.clear();
        host.now += static_cast<int>((high >> 3) % 8) - 2;
        const int reportsBefore = host.reports;
        d.ReceiveData(chunk.get(), bytes.size());
        CheckChunk(host, d, chunk.get(), bytes.size(), allowed, namesAreUtf8);
        CheckTimeline(host, d, chunk[0], reportsBefore);
        break;
      }
      case 2:
        host.language = static_cast<i18n::Language>(in.Byte() % 3);
        break;
      case 3: {
        const int input = in.Byte() % i18n::kInputCount;
        const std::string_view name = in.Take(in.Byte() % 33);
        host.names[input] = std::string(name);
        Add(allowed, name);
        namesAreUtf8 = namesAreUtf8 && ValidUtf8(name);
        break;
      }
      case 4:
        d.ResetDecoderState();
        host.run.StartRun(host.now);
        break;
    }
  }
  CheckBands(host.run, host.now);
  CheckBands(host.dump, host.now);
  return 0;
}
