// The ports of this system: Qt's list of serial ports, and the stable names
// udev keeps for them in /dev/serial/by-id.
#include <QSerialPortInfo>
#include <filesystem>
#include <system_error>

#include "comm32/port_list.h"

namespace comm32 {

std::vector<PortEntry> SystemPortEntries() {
  std::vector<SerialPortInfo> ports;
  for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
    ports.push_back({p.systemLocation().toStdString(),
                     p.portName().toStdString(), p.description().toStdString(),
                     p.serialNumber().toStdString()});
  }
  namespace fs = std::filesystem;
  std::vector<StablePortName> stable;
  std::error_code ec;
  for (fs::directory_iterator it("/dev/serial/by-id", ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    const fs::path target = fs::canonical(it->path(), ignored);
    if (!ignored) stable.push_back({it->path().string(), target.string()});
  }
  return PosixPortEntries(ports, stable);
}

}  // namespace comm32
