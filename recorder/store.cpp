/*
 * Picks the engine from the form of the database string, and works out gaps the same way for both
 * engines on top of their OpenRuns and Held.
 */
#include "recorder/store.h"

#include <cctype>

#include "recorder/postgres_store.h"
#include "recorder/run_progress.h"
#include "recorder/sqlite_store.h"

namespace recorder {

bool IsPostgresDatabase(const std::string& database) {
  if (database.rfind("postgresql://", 0) == 0 ||
      database.rfind("postgres://", 0) == 0)
    return true;
  // libpq's "key=value ..." form starts with a keyword; a path does not.
  std::size_t i = 0;
  while (i < database.size() &&
         (std::islower(static_cast<unsigned char>(database[i])) ||
          database[i] == '_'))
    ++i;
  while (i < database.size() && database[i] == ' ') ++i;
  // "host=db" stops at i = 4 on '=' and is PostgreSQL; "/data/r.db" stops at i = 0 and is a file.
  return i > 0 && i < database.size() && database[i] == '=';
}

std::unique_ptr<Store> OpenStore(const std::string& database,
                                 const OpenOptions& options) {
  if (IsPostgresDatabase(database)) return OpenPostgresStore(database, options);
  return OpenSqliteStore(database, options);
}

std::vector<Gap> Store::Gaps() {
  std::vector<Gap> gaps;
  for (const RunRecord& r : OpenRuns()) {
    // Every seq up to contiguous is stored, so such a run has no gap and needs no Held query.
    if (r.contiguous >= r.highest) continue;
    RunProgress progress(r.contiguous);
    for (const SeqRange& held : Held(r.station, r.run, r.contiguous))
      progress.Add(held);
    for (const SeqRange& missing : progress.Missing())
      gaps.push_back({r.station, r.run, missing});
  }
  return gaps;
}

}  // namespace recorder
