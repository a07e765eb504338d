/*
 * Names the log folder under the user's home, as path and caption.
 */
#include <QDir>

#include "app/platform_text.h"

std::filesystem::path DefaultLogDirectory() {
  return std::filesystem::path(QDir::homePath().toStdString()) / "kelmira";
}

QString LogFolderCaption() { return QStringLiteral("~/kelmira"); }
