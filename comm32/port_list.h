// The entries of the list of ports under the port field: each one the text
// the field takes, and what the operator reads. Built from the ports the
// system lists, so that any given list can be checked.
#pragma once

#include <string>
#include <vector>

namespace comm32 {

// A serial port as the system lists it.
struct SerialPortInfo {
  std::string systemLocation;  // /dev/ttyUSB0; on Windows \\.\COM3
  std::string portName;        // ttyUSB0; on Windows COM3
  std::string description;     // the adapter's product, may be empty
  std::string serialNumber;    // may be empty
};

// A stable name of a port: a link in /dev/serial/by-id and the device it
// leads to.
struct StablePortName {
  std::string link;    // /dev/serial/by-id/usb-FTDI_..._A1B2C3-if00-port0
  std::string target;  // /dev/ttyUSB0
};

struct PortEntry {
  std::string fieldText;  // what the port field takes
  std::string label;      // what the list shows
};

// Elsewhere than Windows: first the stable names (the field takes a path),
// with the adapter's description and serial number, in name order; then the
// ports without one: ttyS*, ttyUSB*, ttyACM*, then any other, each family in
// number order.
std::vector<PortEntry> PosixPortEntries(
    const std::vector<SerialPortInfo>& ports,
    const std::vector<StablePortName>& stableNames);

// Windows: COM ports in number order; the field takes the number.
std::vector<PortEntry> WindowsPortEntries(
    const std::vector<SerialPortInfo>& ports);

// The entries for the ports this system has now.
std::vector<PortEntry> SystemPortEntries();

}  // namespace comm32
