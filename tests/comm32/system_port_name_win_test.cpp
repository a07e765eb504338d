#include <gtest/gtest.h>

#include "comm32/port_name.h"

namespace {

// Windows opens the port by the name as typed after "COM".
TEST(SystemPortName, IsTheNameAsIs) {
  for (const char* name : {"COM1", "COM10", "COM256", "COM/dev/pts/4", "COM",
                           "COMttyUSB0", "ttyS0"}) {
    EXPECT_EQ(comm32::SystemPortName(name), name);
  }
}

}  // namespace
