#include "app/journal_start.h"

#include <string>

#include "app/error_display.h"
#include "app/notice_display.h"
#include "i18n/format.h"
#include "logstore/journal_recovery.h"

void RecoverEarlierRuns(const std::filesystem::path& journalFolder,
                        const std::filesystem::path& logDirectory,
                        i18n::Language language, const ClockText& now,
                        const NoticeDisplay& showNotice,
                        const ErrorDisplay& showError) {
  std::string recovered;
  std::string failed;
  const auto tell = [&recovered](const i18n::Text& format, std::size_t lines,
                                 const std::filesystem::path& path) {
    if (!recovered.empty()) recovered += ".\n";
    const std::u8string file = path.u8string();
    recovered += i18n::FormatText(
        format, {std::to_string(lines), std::string(file.begin(), file.end())});
  };
  for (const logstore::RecoveredJournal& r : logstore::RecoverJournals(
           journalFolder, logDirectory, now.date, now.moment)) {
    if (!r.finished.empty()) {
      tell(i18n::FinishedSaveFormat[language], r.finishedLines, r.finished);
    }
    if (!r.file.empty()) {
      tell(i18n::RecoveredLinesFormat[language], r.lines, r.file);
    }
    if (!r.error.empty()) {
      if (!failed.empty()) failed += ".\n";
      failed +=
          i18n::FormatText(i18n::RecoveryFailedFormat[language], {r.error});
    }
  }
  // Each box only after every journal is done with.
  if (!recovered.empty()) ShowNotice(showNotice, recovered);
  if (!failed.empty()) ShowError(showError, failed);
}
