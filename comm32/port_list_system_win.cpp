// The ports of this system: Qt's list of serial ports.
#include <QSerialPortInfo>

#include "comm32/port_list.h"

namespace comm32 {

std::vector<PortEntry> SystemPortEntries() {
  std::vector<SerialPortInfo> ports;
  for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
    ports.push_back({p.systemLocation().toStdString(),
                     p.portName().toStdString(), p.description().toStdString(),
                     p.serialNumber().toStdString()});
  }
  return WindowsPortEntries(ports);
}

}  // namespace comm32
