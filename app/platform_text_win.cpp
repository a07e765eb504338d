/*
 * Names the fixed log folder on drive C, as path and caption.
 */
#include "app/platform_text.h"

std::filesystem::path DefaultLogDirectory() {
  return std::filesystem::path("C:\\kelmira\\");
}

QString LogFolderCaption() { return QStringLiteral("C:\\kelmira"); }
