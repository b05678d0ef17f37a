#pragma once
// The same job on SQLite, as the yardstick: one table of the file records
// with the same six indexes, built beforehand (not timed), then in one
// transaction the same walk in key-1 order with the same deletes and the
// same updates (new area number, tidied keywords, the record rewritten).
//
//   files(id INTEGER PRIMARY KEY, k1 BLOB, area, word, value, marked, k5 BLOB, k6 BLOB, record BLOB)
//   key1 UNIQUE (k1)            k1 = key 1's string
//   key2 UNIQUE (area, k1)
//   key3        (area, word, value)
//   key4 UNIQUE (marked, k1)    marked = flag bit 3
//   key5        (k5)            k5 = key 5's string, NULL when the record has none
//   key6        (k6)            k6 = the record's distinct key-6 strings in one value
//
// Key 6 is one column of one table, so SQLite keeps one key-6 entry per
// record where the engine keeps one per distinct keyword: SQLite's side of
// the job is the lighter one.
#include <cstdint>
#include <string>

#include "engine_pass.h"

namespace bench {

// False when the benchmark was configured without SQLite.
bool SqliteAvailable();
// The library version and the settings, in one line.
std::string SqliteJobDescription();

// The settings of the durable job, in one line.
std::string SqliteDurableJobDescription();

// Creates the database file `path` afresh with records 0..count-1.
bool BuildSqliteDatabase(const std::string& path, uint32_t count);
// Runs the job on `path`; with `check`, PRAGMA quick_check afterwards (not
// timed). The durable job makes each record's change a transaction of its
// own, with a rollback journal and every commit forced to disk
// (journal_mode=DELETE, synchronous=FULL): the guarantee journal mode gives.
bool RunSqliteJob(const std::string& path, uint32_t count, bool check, bool durable, JobResult& result);

}  // namespace bench
