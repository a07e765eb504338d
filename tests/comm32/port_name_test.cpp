/*
 * Checks, one row a case, how the port field's text becomes a POSIX device path: a number after
 * "COM" counts from one while ttyS counts from zero, and other text is taken as a device name.
 */
#include "comm32/port_name.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/case_name.h"

namespace {

struct Case {
  const char* commPort;
  const char* device;
};
// Must stay in the namespace of Case, where GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << c.commPort << "\" -> \"" << c.device << '"';
}

class PortName : public ::testing::TestWithParam<Case> {};

TEST_P(PortName, MapsToItsDevice) {
  EXPECT_EQ(comm32::PosixPortName(GetParam().commPort), GetParam().device);
}

// COM10 gives ttyS9, ten less one, and COM02 reads as 2. The twenty nines exceed even 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Posix, PortName,
    ::testing::Values(Case{"COM1", "/dev/ttyS0"}, Case{"COM2", "/dev/ttyS1"},
                      Case{"COM10", "/dev/ttyS9"}, Case{"COM02", "/dev/ttyS1"},
                      Case{"COM/dev/pts/4", "/dev/pts/4"},
                      Case{"COMttyUSB0", "/dev/ttyUSB0"},
                      Case{"COMttyACM1", "/dev/ttyACM1"},
                      // Not a number: taken as a name, which opens nothing.
                      Case{"COM 2", "/dev/ 2"}, Case{"COM0", "/dev/0"},
                      Case{"COM-1", "/dev/-1"}, Case{"COM", "/dev/"},
                      Case{"COM99999999999999999999",
                           "/dev/99999999999999999999"},
                      Case{"/dev/ttyS3", "/dev/ttyS3"}),
    [](const auto& info) { return CaseName(info.param.commPort); });

}  // namespace
