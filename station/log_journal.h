// The window's link to the journal: takes each line as it enters the log
// view's store, writes them (one write) before the view shows them, syncs
// at most once a second while lines arrive, follows the saves, and tells the
// operator once when the journal cannot be written.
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
  // The view is about to show what was added: one write of all of it (the
  // lines of every chunk since the view's last refresh), and a sync when
  // one is due.
  void LinesShowing();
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
