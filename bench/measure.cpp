/*
 * Prints the benchmark's table and supplies its measuring helpers. Report prints each row at once
 * and remembers those judged against a target, so Summary() comes last. The rest are free
 * functions for memory, statistics, number texts, sample lines and pauses.
 */
#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "bench/bench.h"

namespace bench {

void Report::Section(const std::string& title) {
  std::printf("\n%s\n", title.c_str());
  std::printf("  %-58s %26s  %-16s\n", "figure", "value", "target");
  // Flushed, so that rows show during a long run even when the output goes to a pipe or file.
  std::fflush(stdout);
}

void Report::Row(const std::string& figure, const std::string& value,
                 const std::string& target, std::optional<bool> met) {
  std::string verdict;
  // A row without `met` gets no verdict and counts neither as met nor as missed.
  if (met) {
    verdict = *met ? "PASS" : "MISS";
    if (*met) {
      ++met_;
    } else {
      missed_.push_back(figure);
    }
  }
  std::printf("  %-58s %26s  %-16s %s\n", figure.c_str(), value.c_str(),
              target.c_str(), verdict.c_str());
  std::fflush(stdout);
}

void Report::Note(const std::string& text) {
  std::printf("  %s\n", text.c_str());
  std::fflush(stdout);
}

void Report::Summary() {
  std::printf("\nTargets met: %d, missed: %zu\n", met_, missed_.size());
  for (const std::string& figure : missed_) {
    std::printf("  MISS: %s\n", figure.c_str());
  }
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  // The file counts in pages. If it can't be read, the result is 0.
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  // Blocks the allocator maps on their own are not in the first figure, so they are added.
  return info.uordblks + info.hblkhd;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  // Nearest rank, counted from 0: of 200 values the 99th percentile is 198 - 1 = 197. `values` is
  // a copy, as nth_element reorders it.
  const std::size_t k =
      std::min(values.size() - 1,
               static_cast<std::size_t>(std::ceil(p / 100.0 * values.size())) -
                   (p > 0 ? 1 : 0));
  std::nth_element(values.begin(), values.begin() + k, values.end());
  return values[k];
}

double Mean(const std::vector<double>& values, std::size_t from,
            std::size_t to) {
  // Averages from `from` up to but without `to`; an empty range gives 0.
  to = std::min(to, values.size());
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += values[i];
  return sum / static_cast<double>(to - from);
}

std::string Num(double value, int decimals) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", decimals, std::fabs(value));
  std::string whole(digits);
  std::string fraction;
  if (const auto dot = whole.find('.'); dot != std::string::npos) {
    fraction = whole.substr(dot);
    whole.resize(dot);
  }
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one before the 2
    // and the 5.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return (value < 0 ? "-" : "") + out + fraction;
}

// `n` must not be negative, as it picks the name. 3661 gives "2-4SP", ON, 01:01:01 and number
// 000003661.
std::size_t LineMaker::Make(long n) {
  static const char* const kNames[] = {"NDP2", "N1IP1", "1-3SP", "CDP2",
                                       "5SP",  "2-4SP", "COS",   "KI"};
  // "NDP2   ON   21.01.2010 14:05:09  no 000000001": 45 characters.
  const int size = std::snprintf(
      text, sizeof text, "%-6s %-4s 21.01.2010 %02ld:%02ld:%02ld  no %09ld",
      kNames[n % 8], n % 2 ? "ON" : "OFF", (n / 3600) % 24, (n / 60) % 60,
      n % 60, n % 1'000'000'000);
  return static_cast<std::size_t>(size);
}

void Idle(int ms) {
  QEventLoop loop;
  // The timer ends the local loop, so events are handled during the pause.
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace bench
