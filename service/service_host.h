// How the operating system hosts the station service. systemd starts it as
// any program; Windows' service manager starts it with --service and must
// be answered before anything else runs, and asks it to stop through the
// manager rather than by a signal.
#pragma once

namespace service {

// Runs `run` (the program's body, given the command line without the
// host's own option) as the host wants it and returns its exit status.
int RunServiceHost(int argc, char** argv, int (*run)(int argc, char** argv));

}  // namespace service
