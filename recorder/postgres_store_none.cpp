/*
 * The OpenPostgresStore of a build without PostgreSQL: it ignores both arguments and throws.
 */
#include "recorder/postgres_store.h"

namespace recorder {

std::unique_ptr<Store> OpenPostgresStore(const std::string&,
                                         const OpenOptions&) {
  throw StoreError("this relay-recorder was built without PostgreSQL");
}

}  // namespace recorder
