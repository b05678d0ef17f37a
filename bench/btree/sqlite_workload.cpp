/*
 * Runs the four timed phases against a new SQLite file through four statements prepared once and
 * reused. Adds, finds and deletes go through Batched, which wraps them in transactions, while the
 * walk is a single SELECT stepped to its end. Each use of a statement binds, steps, reads its
 * columns and then resets, in that order. A failed phase stops the later ones, but the heap peak
 * is still recorded.
 */
#include "sqlite_workload.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "support/sqlite_session.h"

namespace bench {
namespace {

// Runs one(i) for every i below count, kBatchSize of them per transaction.
template <typename One>
bool Batched(sqlite3* db, uint32_t count, One&& one) {
  // With 25000 items the batches are 0..9999, 10000..19999 and 20000..24999; a count of 0 opens no
  // transaction. A failing item returns before COMMIT, leaving its transaction open.
  for (uint32_t start = 0; start < count; start += kBatchSize) {
    if (!SqliteExec(db, "BEGIN")) return false;
    uint32_t end = std::min(count, start + kBatchSize);
    for (uint32_t i = start; i < end; ++i)
      if (!one(i)) return false;
    if (!SqliteExec(db, "COMMIT")) return false;
  }
  return true;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the caller's key
// must stay alive and unchanged until the statement has been stepped. The phases hold it in a
// local that outlives the reset.
bool BindKey(sqlite3_stmt* statement, const std::string& key) {
  return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK;
}

}  // namespace

bool SqliteAvailable() { return true; }

std::string SqliteDescription() {
  return std::string("SQLite ") + sqlite3_libversion() +
         ": database file in the temp dir, table keys(key TEXT PRIMARY KEY, reference INTEGER) WITHOUT ROWID, "
         "journal_mode=OFF, synchronous=OFF, prepared statements reused, adds/finds/deletes " +
         std::to_string(kBatchSize) + " per transaction, walk in one SELECT ... ORDER BY key";
}

bool RunSqliteSize(uint32_t count, const std::string& path, const SqliteCache& cache, SizeResult& result,
                   std::string& settings) {
  EnableSqliteMemoryStatistics();
  result.count = count;
  // A table left from an earlier size would make CREATE TABLE fail.
  std::filesystem::remove(path);
  // Resets the high-water mark to the memory now in use, so an earlier run's peak is not reported
  // again. It comes before the open so that the connection's own memory counts.
  sqlite3_memory_highwater(1);
  SqliteConnection connection;
  if (sqlite3_open(path.c_str(), &connection.db) != SQLITE_OK) return SqliteFail(connection.db, "open", 0);
  sqlite3* db = connection.db;
  std::string pragmas = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;";
  if (cache.cacheSize != 0) pragmas += " PRAGMA cache_size=" + std::to_string(cache.cacheSize) + ";";
  if (!SqliteExec(db, pragmas.c_str()) ||
      !SqliteExec(db, "CREATE TABLE keys(key TEXT PRIMARY KEY, reference INTEGER) WITHOUT ROWID"))
    return false;
  settings = "page_size=" + SqliteQueryText(db, "PRAGMA page_size") +
             " cache_size=" + SqliteQueryText(db, "PRAGMA cache_size") +
             " journal_mode=" + SqliteQueryText(db, "PRAGMA journal_mode") +
             " synchronous=" + SqliteQueryText(db, "PRAGMA synchronous");

  // Declared after connection, so destroyed before it: sqlite3_close refuses to close a connection
  // that still has unfinalized statements.
  SqliteStatement add, find, walk, remove;
  if (!SqlitePrepare(db, "INSERT INTO keys(key, reference) VALUES(?1, ?2)", add) ||
      !SqlitePrepare(db, "SELECT reference FROM keys WHERE key = ?1", find) ||
      !SqlitePrepare(db, "SELECT key, reference FROM keys ORDER BY key", walk) ||
      !SqlitePrepare(db, "DELETE FROM keys WHERE key = ?1", remove))
    return false;

  std::vector<Phase>& phases = result.phases;
  bool ok = TimePhase(phases, "add", count, [&] {
    return Batched(db, count, [&](uint32_t i) {
      std::string key = KeyFor(i);
      bool done = BindKey(add.statement, key) && sqlite3_bind_int64(add.statement, 2, i + 1) == SQLITE_OK &&
                  sqlite3_step(add.statement) == SQLITE_DONE;
      // Needed on failure too: SQLite rejects a bind on a statement that has been stepped and not
      // reset.
      sqlite3_reset(add.statement);
      return done || SqliteFail(db, "add", i);
    });
  });
  ok = ok && TimePhase(phases, "find", count, [&] {
    return Batched(db, count, [&](uint32_t i) {
      uint32_t index = Scattered(i, count);
      std::string key = KeyFor(index);
      // The column is read before the reset, which ends the current row. A missing key gives
      // SQLITE_DONE instead of SQLITE_ROW and so counts as a failure.
      bool done = BindKey(find.statement, key) && sqlite3_step(find.statement) == SQLITE_ROW &&
                  sqlite3_column_int64(find.statement, 0) == index + 1;
      sqlite3_reset(find.statement);
      return done || SqliteFail(db, "find", index);
    });
  });
  ok = ok && TimePhase(phases, "walk", count, [&] {
    uint32_t seen = 0;
    std::string key;
    int64_t reference = 0;
    while (sqlite3_step(walk.statement) == SQLITE_ROW) {
      // The text pointer is valid only until the next step, so the key is copied out.
      key.assign(reinterpret_cast<const char*>(sqlite3_column_text(walk.statement, 0)));
      reference = sqlite3_column_int64(walk.statement, 1);
      ++seen;
    }
    sqlite3_reset(walk.statement);
    return (seen == count && reference != 0) || SqliteFail(db, "walk", seen);
  });
  ok = ok && TimePhase(phases, "delete", count, [&] {
    return Batched(db, count, [&](uint32_t i) {
      uint32_t index = Scattered(count - 1 - i, count);
      std::string key = KeyFor(index);
      // Deleting an absent key also ends in SQLITE_DONE; only the change count shows that a row
      // really went.
      bool done = BindKey(remove.statement, key) && sqlite3_step(remove.statement) == SQLITE_DONE &&
                  sqlite3_changes(db) == 1;
      sqlite3_reset(remove.statement);
      return done || SqliteFail(db, "delete", index);
    });
  });
  // The argument 0 reads the peak without resetting it; the result is in bytes.
  result.memoryKilobytes = static_cast<long>(sqlite3_memory_highwater(0) / 1024);
  return ok;
}

}  // namespace bench
