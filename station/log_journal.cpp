#include "station/log_journal.h"

#include <chrono>

#include "i18n/format.h"
#include "ioerror/reason_text.h"
#include "station/report.h"

LogJournal::LogJournal(std::filesystem::path folder,
                       std::function<i18n::Language()> language,
                       MessageSink report, QObject* parent)
    : QObject(parent),
      journal_(std::move(folder)),
      language_(std::move(language)),
      report_(std::move(report)) {
  sync_.setSingleShot(true);
  connect(&sync_, &QTimer::timeout, this, &LogJournal::Sync);
  // A sync that fails on the journal's own thread is told from the loop.
  journal_.SetSyncFailed([this] {
    QMetaObject::invokeMethod(
        this, [this] { TellFailure(); }, Qt::QueuedConnection);
  });
  TellFailure();
}

LogJournal::~LogJournal() {
  journal_.Finish();  // ends the sync thread before this object goes
}

void LogJournal::WriteAdded() {
  journal_.Write();
  if (journal_.NeedsSync() && !sync_.isActive()) {
    // Due at once after a quiet second, else when the second is over; from
    // the event loop, never inside the chunk that wrote.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(
        journal_.SyncDelay(logstore::Journal::Clock::now()));
    sync_.start(delay);
  }
  TellFailure();
}

void LogJournal::Sync() {
  journal_.SyncSoon();
  TellFailure();
}

logstore::CommitMark LogJournal::MarkForSave() {
  logstore::CommitMark mark = journal_.MarkForSave();
  TellFailure();
  return mark;
}

void LogJournal::Saved() {
  sync_.stop();
  journal_.Saved();
  TellFailure();
}

void LogJournal::SaveFailed() {
  sync_.stop();
  journal_.SaveFailed();
  TellFailure();
}

void LogJournal::TellFailure() {
  std::optional<ioerror::EInOutError> failure = journal_.TakeFailure();
  if (!failure) return;
  // Shown from the event loop: never in the middle of a chunk or a save;
  // in the language of that moment.
  QTimer::singleShot(0, this, [this, why = *failure] {
    if (report_) {
      const i18n::Language language = language_();
      report_(i18n::FormatText(i18n::JournalFailedFormat[language],
                               {ioerror::ReasonText(why, language)}));
    }
  });
}
