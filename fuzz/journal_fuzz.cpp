// Any bytes as a journal left by an earlier run: recovery reads them without
// a crash, writes exactly the bytes up to the end of the last whole line (CR
// LF) into one new file, or no file when there is no whole line, and
// removes the journal.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "logstore/journal_recovery.h"

namespace fs = std::filesystem;

namespace {

// A folder of this run's own under the system's temporary folder, removed
// at the end: the fuzzer may be started from any folder.
struct WorkFolder {
  fs::path path = fs::temp_directory_path() /
                  ("relay-journal-fuzz-" + std::to_string(::getpid()));
  WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  ~WorkFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Work() {
  static const WorkFolder work;
  return work.path;
}

std::size_t CountCrLf(std::string_view bytes) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
       at = bytes.find("\r\n", at + 2)) {
    ++n;
  }
  return n;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The same bytes in two pieces, cut where the input says, count the same.
  logstore::WholeLines whole;
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  whole.Feed(bytes.substr(0, cut));
  whole.Feed(bytes.substr(cut));
  const std::size_t end = bytes.rfind("\r\n");
  const std::string expected = end == std::string_view::npos
                                   ? ""
                                   : std::string(bytes.substr(0, end + 2));
  if (whole.Bytes() != expected.size() ||
      whole.Lines() != CountCrLf(expected)) {
    std::abort();
  }

  // Every eighth input also as a file: recovery syncs, which is slow.
  static unsigned runs = 0;
  if (runs++ % 8 != 0) return 0;
  const fs::path state = Work() / "state";
  const fs::path logs = Work() / "logs";
  fs::create_directories(state);
  const fs::path journal = state / "journal-1-0000000000000000.log";
  std::ofstream(journal, std::ios::binary).write(bytes.data(), bytes.size());

  std::tm moment{};
  const auto results =
      logstore::RecoverJournals(state, logs, "21.01.2010", moment);
  if (results.size() != 1 || !results[0].error.empty()) std::abort();
  if (fs::exists(journal)) std::abort();
  if (expected.empty()) {
    if (!results[0].file.empty()) std::abort();
  } else if (ReadFile(results[0].file) != expected ||
             results[0].lines != whole.Lines()) {
    std::abort();
  }
  std::error_code ignored;
  fs::remove_all(logs, ignored);
  return 0;
}
