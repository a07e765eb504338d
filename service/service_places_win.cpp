#include <windows.h>
// windows.h first
#include <knownfolders.h>
#include <shlobj.h>

#include <QDir>

#include "service/service_places.h"

// A station service on Windows runs as the local system account, whose own
// folders nobody looks into. Each station has a folder of its own in the
// machine's program data, %ProgramData%\relay-monitor\<instance>, apart
// from the window's folders: its journal there, its serial trace `temp`
// there, and its log files, unless the configuration names a folder, in
// `logs` below it.
namespace service {

namespace {

std::filesystem::path StationFolder(const QString& instance) {
  std::filesystem::path data;
  PWSTR known = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &known) == S_OK)
    data = known;
  CoTaskMemFree(known);
  if (data.empty() || !data.is_absolute()) {
    const QString variable = qEnvironmentVariable("ProgramData");
    data = QDir::isAbsolutePath(variable)
               ? std::filesystem::path(variable.toStdWString())
               : std::filesystem::path(L"C:\\ProgramData");
  }
  return (data / L"relay-monitor" / instance.toStdWString()).make_preferred();
}

}  // namespace

std::filesystem::path ServiceJournalFolder(const QString& instance) {
  return StationFolder(instance);
}

std::filesystem::path ServiceLogFolder(const QString& instance) {
  return StationFolder(instance) / L"logs";
}

std::filesystem::path ServiceTraceFolder(const QString& instance) {
  return StationFolder(instance);
}

}  // namespace service
