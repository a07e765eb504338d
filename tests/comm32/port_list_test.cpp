// The entries of the list of ports, from given lists of ports and stable
// names: what the field takes and what the operator reads, in which order.
#include "comm32/port_list.h"

#include <gtest/gtest.h>

namespace {

using comm32::PortEntry;
using comm32::SerialPortInfo;
using comm32::StablePortName;

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// contents.
std::vector<std::string> FieldTexts(const std::vector<PortEntry>& entries) {
  std::vector<std::string> texts;
  for (const PortEntry& e : entries) texts.push_back(e.fieldText);
  return texts;
}

const char kFtdi[] =
    "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
const char kCh340[] = "/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0";

// Neither families nor numbers are in order here: ttyS10 stands before ttyS2 and ttyS0, so a list
// passed through unsorted fails the tests below.
const std::vector<SerialPortInfo> kLinuxPorts = {
    {"/dev/ttyUSB1", "ttyUSB1", "USB Serial", ""},
    {"/dev/ttyS10", "ttyS10", "", ""},
    {"/dev/ttyACM0", "ttyACM0", "Relay board", "0042"},
    {"/dev/ttyUSB0", "ttyUSB0", "FT232R USB UART", "A1B2C3"},
    {"/dev/ttyS2", "ttyS2", "", ""},
    {"/dev/ttyAMA0", "ttyAMA0", "", ""},
    {"/dev/ttyS0", "ttyS0", "", ""},
};

// The stable names go in with kFtdi first and come out with kCh340 first, since "usb-1a86" sorts
// before "usb-FTDI".
TEST(PosixPortEntries, StableNamesFirstThenTheOthersByFamilyAndNumber) {
  const auto entries = comm32::PosixPortEntries(
      kLinuxPorts, {{kFtdi, "/dev/ttyUSB0"}, {kCh340, "/dev/ttyUSB1"}});
  // ttyUSB0 and ttyUSB1 are missing as paths because their stable names stand in for them. Numbers
  // compare as numbers: as text, ttyS10 would come before ttyS2.
  EXPECT_EQ(FieldTexts(entries),
            (std::vector<std::string>{kCh340, kFtdi, "/dev/ttyS0", "/dev/ttyS2",
                                      "/dev/ttyS10", "/dev/ttyACM0",
                                      "/dev/ttyAMA0"}));
  // Stops the test on a short list, as indexing past its end is undefined.
  ASSERT_EQ(entries.size(), 7u);
  // The description and serial number come from the port that the stable name points to, here
  // ttyUSB0.
  EXPECT_EQ(entries[1].label,
            std::string(kFtdi) + " \u2014 FT232R USB UART, A1B2C3");
  EXPECT_EQ(entries[0].label, std::string(kCh340) + " \u2014 USB Serial");
  // With neither description nor serial number the label has no dash, just the path.
  EXPECT_EQ(entries[2].label, "/dev/ttyS0");
  EXPECT_EQ(entries[5].label, "/dev/ttyACM0 \u2014 Relay board, 0042");
}

TEST(PosixPortEntries, WithoutStableNamesEveryPortIsItsPath) {
  const auto entries = comm32::PosixPortEntries(kLinuxPorts, {});
  EXPECT_EQ(FieldTexts(entries),
            (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10",
                                      "/dev/ttyUSB0", "/dev/ttyUSB1",
                                      "/dev/ttyACM0", "/dev/ttyAMA0"}));
  EXPECT_EQ(entries[3].label, "/dev/ttyUSB0 \u2014 FT232R USB UART, A1B2C3");
}

// No listed port matches ttyUSB7, so there is no description to add and the label is the bare
// stable name.
TEST(PosixPortEntries, AStableNameOfAPortTheListMissesIsStillOffered) {
  const auto entries = comm32::PosixPortEntries({}, {{kFtdi, "/dev/ttyUSB7"}});
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fieldText, kFtdi);
  EXPECT_EQ(entries[0].label, kFtdi);
  EXPECT_TRUE(comm32::PosixPortEntries({}, {}).empty());
}

TEST(WindowsPortEntries, ComNumbersInNumberOrderTheFieldTakesTheNumber) {
  const auto entries = comm32::WindowsPortEntries({
      {"\\\\.\\COM10", "COM10", "USB Serial Port", "A1B2C3"},
      {"\\\\.\\COM3", "COM3", "Communications Port", ""},
      {"\\\\.\\CNCA0", "CNCA0", "com0com", ""},  // not "COM" + a number
      {"\\\\.\\COM1", "COM1", "", ""},
  });
  // The field text drops "COM", which the labels keep. Sorted as text, "10" would come before "3".
  EXPECT_EQ(FieldTexts(entries), (std::vector<std::string>{"1", "3", "10"}));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].label, "COM1");
  EXPECT_EQ(entries[1].label, "COM3 \u2014 Communications Port");
  EXPECT_EQ(entries[2].label, "COM10 \u2014 USB Serial Port, A1B2C3");
}

}  // namespace
