#include <cstdio>

#include "plantview/plant_launch.h"

// A build without libmosquitto has no plant view.
int RunPlantView(const QString&) {
  std::fputs(
      "relay-monitor: built without the MQTT broker client; --plant "
      "is not available\n",
      stderr);
  return 1;
}
