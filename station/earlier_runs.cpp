/*
 * Has the journals of earlier runs written out and turns each result into texts in the given
 * language, sorted into recovered files and failures. The file work is done by RecoverJournals().
 */
#include "station/earlier_runs.h"

#include "i18n/format.h"
#include "logstore/journal_recovery.h"

namespace station {

namespace {

// u8string() gives UTF-8 on every platform, where string() would follow the code page on Windows.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

EarlierRuns RecoverEarlierRuns(const std::filesystem::path& journalFolder,
                               const std::filesystem::path& logDirectory,
                               i18n::Language language, const ClockText& now) {
  EarlierRuns runs;
  const auto tell = [&](const i18n::Text& format, std::size_t lines,
                        const std::filesystem::path& file) {
    runs.recovered.push_back(
        {i18n::FormatText(format, {std::to_string(lines), Utf8(file)}), file});
  };
  // The three tests are independent: one journal can report a finished save, recovered lines and
  // an error together.
  for (const logstore::RecoveredJournal& r : logstore::RecoverJournals(
           journalFolder, logDirectory, now.date, now.moment)) {
    if (!r.finished.empty()) {
      tell(i18n::FinishedSaveFormat[language], r.finishedLines, r.finished);
    }
    if (!r.file.empty()) {
      tell(i18n::RecoveredLinesFormat[language], r.lines, r.file);
    }
    if (!r.error.empty()) {
      runs.failures.push_back(
          i18n::FormatText(i18n::RecoveryFailedFormat[language], {r.error}));
    }
  }
  return runs;
}

std::string JoinedTexts(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    // "A" and "B" give "A.\nB": the separator goes before a text, so the last one keeps no full
    // stop.
    if (!joined.empty()) joined += ".\n";
    joined += text;
  }
  return joined;
}

}  // namespace station
