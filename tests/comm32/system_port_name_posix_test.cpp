#include <gtest/gtest.h>

#include "comm32/port_name.h"

namespace {

// The port field opens the device the POSIX rule names.
TEST(SystemPortName, IsThePosixDevice) {
  EXPECT_EQ(comm32::SystemPortName("COM1"), "/dev/ttyS0");
  EXPECT_EQ(comm32::SystemPortName("COM/dev/pts/4"), "/dev/pts/4");
  EXPECT_EQ(comm32::SystemPortName("COMttyUSB0"), "/dev/ttyUSB0");
}

}  // namespace
