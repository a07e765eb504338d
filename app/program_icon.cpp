#include "app/program_icon.h"

#include <QDir>
#include <QFileInfo>

QIcon ProgramIcon() {
  QIcon icon;
  // Every size rendered, so that no size is scaled from another.
  const QFileInfoList sizes = QDir(QStringLiteral(":/icon")).entryInfoList();
  for (const QFileInfo& file : sizes) icon.addFile(file.filePath());
  return icon;
}
