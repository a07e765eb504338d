#include "comm32/port_list.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace comm32 {

namespace {

// "Name — description, serial" with the empty parts left out.
std::string Label(const std::string& name, const SerialPortInfo* port) {
  std::string details;
  if (port) {
    details = port->description;
    if (!port->serialNumber.empty()) {
      if (!details.empty()) details += ", ";
      details += port->serialNumber;
    }
  }
  return details.empty() ? name : name + " \u2014 " + details;
}

// Splits "ttyUSB12" into its family "ttyUSB" and its number 12.
std::pair<std::string, unsigned long long> FamilyAndNumber(
    const std::string& name) {
  std::size_t digits = name.size();
  while (digits > 0 &&
         std::isdigit(static_cast<unsigned char>(name[digits - 1])))
    --digits;
  const std::string tail = name.substr(digits);
  unsigned long long n = 0;
  for (char c : tail.substr(0, 18)) n = n * 10 + static_cast<unsigned>(c - '0');
  return {name.substr(0, digits), n};
}

int FamilyRank(const std::string& family) {
  if (family == "ttyS") return 0;
  if (family == "ttyUSB") return 1;
  if (family == "ttyACM") return 2;
  return 3;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<PortEntry> PosixPortEntries(
    const std::vector<SerialPortInfo>& ports,
    const std::vector<StablePortName>& stableNames) {
  std::vector<StablePortName> stable = stableNames;
  std::sort(stable.begin(), stable.end(),
            [](const auto& a, const auto& b) { return a.link < b.link; });
  std::vector<PortEntry> entries;
  auto portAt = [&](const std::string& location) -> const SerialPortInfo* {
    for (const SerialPortInfo& p : ports)
      if (p.systemLocation == location) return &p;
    return nullptr;
  };
  for (const StablePortName& s : stable)
    entries.push_back({s.link, Label(s.link, portAt(s.target))});

  std::vector<const SerialPortInfo*> others;
  for (const SerialPortInfo& p : ports) {
    const bool named = std::any_of(
        stable.begin(), stable.end(),
        [&](const StablePortName& s) { return s.target == p.systemLocation; });
    if (!named) others.push_back(&p);
  }
  auto key = [](const SerialPortInfo* p) {
    const auto [family, number] = FamilyAndNumber(BaseName(p->systemLocation));
    return std::tuple(FamilyRank(family), family, number, p->systemLocation);
  };
  std::sort(others.begin(), others.end(),
            [&](auto* a, auto* b) { return key(a) < key(b); });
  for (const SerialPortInfo* p : others)
    entries.push_back({p->systemLocation, Label(p->systemLocation, p)});
  return entries;
}

std::vector<PortEntry> WindowsPortEntries(
    const std::vector<SerialPortInfo>& ports) {
  std::vector<std::pair<unsigned long long, const SerialPortInfo*>> com;
  for (const SerialPortInfo& p : ports) {
    const std::string& name = p.portName;
    const bool isCom =
        name.size() > 3 && name.size() <= 3 + 18 && name.starts_with("COM") &&
        std::all_of(name.begin() + 3, name.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    // Only "COM" + a number: the field's text always follows "COM".
    if (isCom) com.emplace_back(FamilyAndNumber(name).second, &p);
  }
  std::sort(com.begin(), com.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<PortEntry> entries;
  for (const auto& [number, p] : com)
    entries.push_back({p->portName.substr(3), Label(p->portName, p)});
  return entries;
}

}  // namespace comm32
