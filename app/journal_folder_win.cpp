/*
 * Puts the path together without creating it.
 */
#include <QDir>

#include "app/journal_folder.h"

std::filesystem::path JournalFolder() {
  QString local = qEnvironmentVariable("LOCALAPPDATA");
  if (local.isEmpty())
    local = QDir::homePath() + QStringLiteral("/AppData/Local");
  // Wide text keeps characters outside the ANSI code page intact.
  return std::filesystem::path(local.toStdWString()) / L"relay-monitor";
}
