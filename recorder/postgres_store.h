// The store on a PostgreSQL server, through libpq: the same tables as in
// SQLite, written with prepared statements that insert a whole batch at
// once. Several recorders may write to one server: each event is stored
// once by its key, whoever comes first.
#pragma once

#include <memory>
#include <string>

#include "recorder/store.h"

namespace recorder {

// Throws StoreError; in a build without libpq, always.
std::unique_ptr<Store> OpenPostgresStore(const std::string& connection,
                                         const OpenOptions& options);

}  // namespace recorder
