/*
 * Calls the program's body directly, with the command line unchanged.
 */
#include "service/service_host.h"

namespace service {

int RunServiceHost(int argc, char** argv, int (*run)(int argc, char** argv)) {
  return run(argc, argv);
}

}  // namespace service
