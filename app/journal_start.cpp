/*
 * Turns the result of a recovery into two messages at most, the recovered files first and the
 * failures after them; an empty list shows no box.
 */
#include "app/journal_start.h"

#include <string>
#include <vector>

void ShowRecovery(const station::EarlierRuns& runs,
                  const NoticeDisplay& showNotice,
                  const ErrorDisplay& showError) {
  std::vector<std::string> recovered;
  for (const station::RecoveredFile& r : runs.recovered) {
    recovered.push_back(r.text);
  }
  // Each box only after every journal is done with.
  if (!recovered.empty()) {
    ShowNotice(showNotice, station::JoinedTexts(recovered));
  }
  if (!runs.failures.empty()) {
    ShowError(showError, station::JoinedTexts(runs.failures));
  }
}
