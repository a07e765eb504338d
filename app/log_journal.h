// The window's link to the journal: takes the lines of each chunk, syncs
// them at most once a second while lines arrive, follows the saves, and
// tells the operator once when the journal cannot be written.
#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string_view>

#include "i18n/texts.h"
#include "logstore/journal.h"

class LogJournal : public QObject {
  Q_OBJECT

 public:
  // Opens a new journal in `folder`; `language` gives the language of the
  // moment a message is shown.
  LogJournal(std::filesystem::path folder,
             std::function<i18n::Language()> language,
             QObject* parent = nullptr);
  ~LogJournal() override;

  // Gathers a line; ChunkDone() writes what was gathered, and so does the
  // event loop's next turn where no ChunkDone() follows.
  void Add(std::string_view line) {
    journal_.Add(line);
    if (!flush_.isActive()) flush_.start(0);
  }
  // The chunk's lines are in: one write, and a sync when one is due.
  void ChunkDone();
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
  QTimer sync_;
  QTimer flush_;
};
