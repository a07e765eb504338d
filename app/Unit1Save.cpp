// The Save button and the auto-save timer.
#include <QCheckBox>

#include "app/Unit1.h"
#include "logstore/save_log_file.h"
#include "logview/log_view.h"
#include "station/log_journal.h"

void TForm1::SaveLog() {
  // The name's date and time come from one reading of the clock.
  const ClockText now = options_.clock();
  try {
    // The journal learns of the save before its file takes its name, so
    // that a kill at any instant leaves each line in exactly one file.
    const logstore::CommitMark mark =
        journal_ ? journal_->MarkForSave() : logstore::CommitMark();
    logstore::SaveLogFile(options_.logDirectory, now.date, now.moment,
                          Memo1->Lines(), mark);
  } catch (...) {
    if (journal_) journal_->SaveFailed();  // the lines stay there, on disk
    throw;
  }
  if (journal_) journal_->Saved();
  unsavedLines_ = false;
}

std::string TForm1::JournalCloseNote() const {
  if (!journal_ || !journal_->KeepsLines()) return {};
  // Appended in place: g++ 12 at -O3 takes "\n" + std::string for an
  // overlapping copy (-Wrestrict).
  std::string note = "\n";
  note += i18n::CloseKeepsJournalNote[Language()];
  return note;
}

// A failed save throws out of SaveLog, so nothing is emptied and the next
// save writes every line again.
void TForm1::Button3Click() {
  SaveLog();
  if (CheckBox1->isChecked()) Memo1->Clear();
  if (CheckBox1->isChecked()) Memo2->Clear();
}

void TForm1::Timer1Timer() { Button3Click(); }
