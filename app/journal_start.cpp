#include "app/journal_start.h"

#include <string>

#include "app/error_display.h"
#include "app/notice_display.h"
#include "i18n/format.h"
#include "logstore/journal_recovery.h"

void RecoverEarlierRuns(const std::filesystem::path& journalFolder,
                        const std::filesystem::path& logDirectory,
                        i18n::Language language, const ClockText& now) {
  std::string recovered;
  std::string failed;
  for (const logstore::RecoveredJournal& r : logstore::RecoverJournals(
           journalFolder, logDirectory, now.date, now.moment)) {
    if (!r.error.empty()) {
      if (!failed.empty()) failed += ".\n";
      failed +=
          i18n::FormatText(i18n::RecoveryFailedFormat[language], {r.error});
    } else if (!r.file.empty()) {
      if (!recovered.empty()) recovered += ".\n";
      const std::u8string file = r.file.u8string();
      recovered += i18n::FormatText(
          i18n::RecoveredLinesFormat[language],
          {std::to_string(r.lines), std::string(file.begin(), file.end())});
    }
  }
  // Each box only after every journal is done with.
  if (!recovered.empty()) ShowNotice(recovered);
  if (!failed.empty()) ShowError(failed);
}
