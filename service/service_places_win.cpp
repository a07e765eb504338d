#include <QDir>

#include "service/service_places.h"

// A station service on Windows runs as the local system account, whose own
// folders nobody looks into: its journal goes to the machine's program
// data (%ProgramData%\relay-monitor\<instance>), its log files, unless the
// configuration names a folder, below the log folder of the monitor
// (C:\kelmira\<instance>).
namespace service {

std::filesystem::path ServiceJournalFolder(const QString& instance) {
  QString data = qEnvironmentVariable("ProgramData");
  if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
    data = QStringLiteral("C:/ProgramData");
  }
  return std::filesystem::path(data.toStdWString()) / L"relay-monitor" /
         instance.toStdWString();
}

std::filesystem::path ServiceLogFolder(const QString& instance) {
  return std::filesystem::path(L"C:\\kelmira") / instance.toStdWString();
}

}  // namespace service
