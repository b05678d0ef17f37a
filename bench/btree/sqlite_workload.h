#pragma once
// The same workload against an SQLite database file, as a yardstick for the
// engine: table keys(key TEXT PRIMARY KEY, reference INTEGER) WITHOUT ROWID,
// so the keys and their references live in one B-tree as in the engine's
// index. No journal, no syncs, prepared statements reused, and the adds and
// deletes committed in transactions of kBatchSize operations, as a bulk job
// would run them.
#include <cstdint>
#include <string>

#include "workload.h"

namespace bench {

constexpr uint32_t kBatchSize = 10000;

struct SqliteCache {
  const char* label;  // "small cache", "default cache"
  int cacheSize;      // PRAGMA cache_size (negative: KiB); 0 keeps SQLite's default
};

// False when the benchmark was configured without SQLite.
bool SqliteAvailable();

// The library version, the fixed settings and the batch size, in one line.
std::string SqliteDescription();

// Creates the database file `path` afresh and runs the four phases on
// `count` keys. `settings` receives the page size, cache size, journal mode
// and synchronous setting as the database reports them. Memory is SQLite's
// own heap high-water mark during the run. False (after a message on
// stderr) when a statement fails.
bool RunSqliteSize(uint32_t count, const std::string& path, const SqliteCache& cache, SizeResult& result,
                   std::string& settings);

}  // namespace bench
