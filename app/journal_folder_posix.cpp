/*
 * Only puts the path together and creates nothing; an empty or relative XDG_STATE_HOME counts as
 * unset.
 */
#include <QDir>

#include "app/journal_folder.h"

std::filesystem::path JournalFolder() {
  const QString state = qEnvironmentVariable("XDG_STATE_HOME");
  const std::filesystem::path base =
      !state.isEmpty() && QDir::isAbsolutePath(state)
          ? std::filesystem::path(state.toStdString())
          : std::filesystem::path(QDir::homePath().toStdString()) / ".local" /
                "state";
  return base / "relay-monitor";
}
