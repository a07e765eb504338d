/*
 * Works out where a service keeps its files on Linux, building paths only and making no folder. A
 * folder handed over by the manager wins and is returned as it is; otherwise the path is built
 * below the user's own folders and ends in the instance name, which keeps two stations apart.
 */
#include <QDir>

#include "service/service_places.h"

namespace service {

namespace {

// The first of systemd's folders for the service ("a:b" when the unit
// names several); empty when systemd named none.
std::filesystem::path FolderFromManager(const char* variable) {
  const QString folders = qEnvironmentVariable(variable);
  const QString first = folders.section(u':', 0, 0);
  // A relative path counts as none, since StationService::Start changes the working directory.
  // "/a/x:/a/y" gives "/a/x".
  if (first.isEmpty() || !QDir::isAbsolutePath(first)) return {};
  return std::filesystem::path(first.toStdString());
}

std::filesystem::path Home() {
  return std::filesystem::path(QDir::homePath().toStdString());
}

}  // namespace

std::filesystem::path ServiceJournalFolder(const QString& instance) {
  if (auto folder = FolderFromManager("STATE_DIRECTORY"); !folder.empty()) {
    return folder;
  }
  const QString state = qEnvironmentVariable("XDG_STATE_HOME");
  const std::filesystem::path base =
      !state.isEmpty() && QDir::isAbsolutePath(state)
          ? std::filesystem::path(state.toStdString())
          : Home() / ".local" / "state";
  return base / "relay-monitor" / instance.toStdString();
}

std::filesystem::path ServiceLogFolder(const QString& instance) {
  if (auto folder = FolderFromManager("LOGS_DIRECTORY"); !folder.empty()) {
    return folder;
  }
  return Home() / "kelmira" / instance.toStdString();
}

std::filesystem::path ServiceTraceFolder(const QString&) { return {}; }

}  // namespace service
