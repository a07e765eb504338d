// The store in one SQLite file: WAL with synchronous=NORMAL (a power cut
// loses at most the last transactions, never the file), one writer, a page
// cache of its own.
#pragma once

#include <memory>
#include <string>

#include "recorder/store.h"

namespace recorder {

std::unique_ptr<Store> OpenSqliteStore(const std::string& file,
                                       const OpenOptions& options);

// PRAGMA quick_check on `file`: empty when it passes, else what it found.
// Throws StoreError when the file cannot be opened at all.
std::string QuickCheck(const std::string& file);

// Whether `file` still starts like an SQLite database: a cheap look for a
// file overwritten under a running writer, whose page cache would hide it.
bool LooksLikeSqlite(const std::string& file);

}  // namespace recorder
