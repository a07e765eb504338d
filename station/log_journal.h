// The station's link to the journal: takes each line as it enters the log's
// store, writes the lines of each chunk or event with one write before
// anyone is told of them, syncs at most once a second while lines arrive,
// follows the saves, and tells once when the journal cannot be written.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string_view>

#include "i18n/texts.h"
#include "logstore/journal.h"
#include "station/report.h"

class LogJournal : public QObject {
  Q_OBJECT

 public:
  // Opens a new journal in `folder`; `language` gives the language of the
  // moment a message is shown, `report` tells it.
  LogJournal(std::filesystem::path folder,
             std::function<i18n::Language()> language, MessageSink report,
             QObject* parent = nullptr);
  ~LogJournal() override;

  void Add(std::string_view line) { journal_.Add(line); }
  // What was added since the last write goes out in one write; the sync
  // follows when it is due (at most once a second while lines arrive).
  void WriteAdded();
  // The mark a save records before its file takes its name.
  logstore::CommitMark MarkForSave();
  void Saved();
  void SaveFailed();
  // Whether the unsaved lines would come back at the next start.
  bool KeepsLines() const { return journal_.Working(); }
  const logstore::Journal& Journal() const { return journal_; }

 private:
  void Sync();
  void TellFailure();

  logstore::Journal journal_;
  std::function<i18n::Language()> language_;
  MessageSink report_;
  QTimer sync_;
};
