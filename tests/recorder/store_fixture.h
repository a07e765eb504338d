// The databases the recorder's tests run against: an SQLite file in the
// test's folder and, where Debian's PostgreSQL is installed, a server of
// the test's own (tests/support/postgres_server.h).
#pragma once

#include "tests/support/postgres_server.h"
#include "tests/support/temp_folder.h"
