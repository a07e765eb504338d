#include "logstore/atomic_save.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "logstore/journal_file.h"

namespace logstore {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = ".saving-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kLogSuffix = ".txt";

fs::path TemporaryPath(const fs::path& folder) {
  std::random_device random;
  const unsigned long long unique =
      (static_cast<unsigned long long>(random()) << 32) ^ random() ^
      static_cast<unsigned long long>(
          std::chrono::steady_clock::now().time_since_epoch().count());
  char name[80];
  std::snprintf(name, sizeof name, ".saving-%lu-%016llx.tmp", ProcessId(),
                unique);
  return folder / name;
}

}  // namespace

bool IsSaveTemporaryName(std::string_view name) {
  return name.size() > kTemporaryPrefix.size() + kTemporarySuffix.size() &&
         name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix);
}

std::string CopyName(std::string_view name, int copy) {
  if (copy <= 1) return std::string(name);
  std::string_view stem = name;
  if (stem.ends_with(kLogSuffix)) stem.remove_suffix(kLogSuffix.size());
  std::string out(stem);
  out += '-';
  out += std::to_string(copy);
  out += kLogSuffix;
  return out;
}

fs::path ClaimFreeName(const fs::path& temporary, const fs::path& folder,
                       std::string_view name) {
  for (int copy = 1;; ++copy) {
    const std::string taken = CopyName(name, copy);
    // The name is UTF-8 on every platform.
    fs::path path = folder / std::u8string(taken.begin(), taken.end());
    if (TakeName(temporary, path)) return path;
  }
}

fs::path WriteLogFile(const fs::path& folder, std::string_view name,
                      const std::function<void(NewFile&)>& fill,
                      const CommitMark& mark) {
  NewFile file;
  fs::path temporary;
  do {
    temporary = TemporaryPath(folder);
  } while (!file.Create(temporary));
  bool marked = false;  // the mark may be on disk
  fs::path path;        // once the file has its name
  try {
    // Held until the file has its name: a monitor starting meanwhile
    // leaves it alone.
    file.Lock();
    fill(file);
    file.Sync();
    if (!mark.Empty()) {
      SyncFolder(folder);
      // Even a record that fails may have put the mark in place.
      marked = true;
      mark.Record(temporary, name);
    }
    path = ClaimFreeName(temporary, folder, name);
    SyncFolder(folder);
  } catch (...) {
    try {
      if (file.IsOpen()) file.Close();
    } catch (const std::exception&) {
    }
    // A mark that still names the file would make the next start take the
    // journal's lines for saved: the file stays for that start to finish.
    if (!marked || mark.Withdraw()) {
      try {
        RemoveFile(path.empty() ? temporary : path);
      } catch (const std::exception&) {
        // A temporary file no mark names is removed at the next start.
      }
    }
    throw;
  }
  // Data, size and name are on disk: closing cannot lose anything now.
  try {
    file.Close();
  } catch (const std::exception&) {
  }
  return path;
}

}  // namespace logstore
