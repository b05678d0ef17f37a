#include "sqlite_job.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bench_records.h"
#include "filedb/file_keys.h"
#include "filedb/record_changes.h"
#include "filedb/upper_case.h"
#include "host/area_table.h"
#include "support/process_io.h"
#include "support/sqlite_session.h"
#include "support/sqlite_syncs.h"

namespace bench {

namespace {

// Without a journal there is nothing to roll back to, so a job that fails halfway leaves a
// half-changed file; main.cpp gives every run a fresh copy.
constexpr const char* kSettings = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;";
constexpr const char* kDurableSettings = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";

// A moved record changes area and k6, so its UPDATE touches key2, key3 and key6, while key1, key4
// and key5 keep their entries. k5 and k6 may be NULL, which is how BindBlob stores an empty key.
constexpr const char* kSchema =
    "CREATE TABLE files(id INTEGER PRIMARY KEY, k1 BLOB NOT NULL, area INTEGER NOT NULL, word INTEGER NOT NULL,"
    " value INTEGER NOT NULL, marked INTEGER NOT NULL, k5 BLOB, k6 BLOB, record BLOB NOT NULL);"
    "CREATE UNIQUE INDEX key1 ON files(k1);"
    "CREATE UNIQUE INDEX key2 ON files(area, k1);"
    "CREATE INDEX key3 ON files(area, word, value);"
    "CREATE UNIQUE INDEX key4 ON files(marked, k1);"
    "CREATE INDEX key5 ON files(k5);"
    "CREATE INDEX key6 ON files(k6);";

// SQLITE_TRANSIENT makes SQLite take its own copy, needed because callers pass temporaries that
// are gone before the statement is stepped. An empty string becomes NULL, which the NOT NULL on k1
// would refuse.
bool BindBlob(sqlite3_stmt* statement, int column, const std::string& bytes) {
  if (bytes.empty()) return sqlite3_bind_null(statement, column) == SQLITE_OK;
  return sqlite3_bind_blob(statement, column, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) ==
         SQLITE_OK;
}

bool BindRecord(sqlite3_stmt* statement, int column, const filedb::FileRecord& record) {
  return sqlite3_bind_blob(statement, column, record.bytes.data(), static_cast<int>(filedb::StoredLength(record)),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

// The record's distinct key-6 strings one after the other; empty for none.
std::string KeywordColumn(const filedb::FileRecord& record) {
  // Joining the strings gives a record one entry in key6, however many keywords it has.
  filedb::KeywordKeys keys = filedb::KeywordKeysOf(record);
  std::string column;
  for (int i = 0; i < keys.count; ++i) column += keys.keys[static_cast<size_t>(i)];
  return column;
}

// The reset comes whatever the outcome, since a statement that has been stepped takes no new
// bindings until it is reset.
bool Step(sqlite3* db, sqlite3_stmt* statement, const char* what, uint64_t index) {
  bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done || SqliteFail(db, what, index);
}

// SQLite keeps neither of these settings in the database file, so they are made anew on every
// connection, before any transaction begins.
bool Open(const std::string& path, SqliteConnection& connection, bool durable = false) {
  if (sqlite3_open(path.c_str(), &connection.db) != SQLITE_OK) return SqliteFail(connection.db, "open", 0);
  return SqliteExec(connection.db, durable ? kDurableSettings : kSettings);
}

// One record's change: its own transaction in the durable job; the whole
// job's one transaction otherwise.
bool Change(sqlite3* db, sqlite3_stmt* statement, const char* what, int64_t id, bool durable) {
  // When the change fails, COMMIT is not reached and the transaction stays open; the caller then
  // gives up the whole job.
  return (!durable || SqliteExec(db, "BEGIN")) && Step(db, statement, what, static_cast<uint64_t>(id)) &&
         (!durable || SqliteExec(db, "COMMIT"));
}

// The parameter numbers follow the VALUES list in BuildSqliteDatabase. The id is not among them,
// so SQLite assigns it. The flag test is stored as 0 or 1, the leading column of key4.
bool Insert(sqlite3* db, sqlite3_stmt* insert, uint32_t index) {
  filedb::FileRecord record = BenchRecord(index);
  bool bound = BindBlob(insert, 1, filedb::FileKey(record, 1)) &&
               sqlite3_bind_int(insert, 2, filedb::AreaNumber(record)) == SQLITE_OK &&
               sqlite3_bind_int(insert, 3, filedb::KeyThreeWord(record)) == SQLITE_OK &&
               sqlite3_bind_int(insert, 4, filedb::KeyThreeLong(record)) == SQLITE_OK &&
               sqlite3_bind_int(insert, 5, (filedb::FlagWord(record) & filedb::kKeyFourFlag) != 0) == SQLITE_OK &&
               BindBlob(insert, 6, filedb::FileKey(record, 5)) && BindBlob(insert, 7, KeywordColumn(record)) &&
               BindRecord(insert, 8, record);
  return (bound || SqliteFail(db, "bind", index)) && Step(db, insert, "insert", index);
}

// The job must leave every record but the removed ones.
bool CountAfterwards(sqlite3* db, uint32_t count, const JobResult& result) {
  // The count is compared as text: 1000 records with 100 removed must give "900".
  std::string rows = SqliteQueryText(db, "SELECT count(*) FROM files");
  if (rows == std::to_string(count - result.removed)) return true;
  std::fprintf(stderr, "bench_filedb: SQLite holds %s rows afterwards, %u expected\n", rows.c_str(),
               count - result.removed);
  return false;
}

}  // namespace

bool SqliteAvailable() { return true; }

// The settings and the number of indexes are repeated here in words, so a change to kSettings or
// kSchema has to be made here too.
std::string SqliteJobDescription() {
  return std::string("SQLite ") + sqlite3_libversion() +
         ": one table, six indexes, journal_mode=OFF, synchronous=OFF, default cache, prepared statements, "
         "the whole job in one transaction";
}

std::string SqliteDurableJobDescription() {
  return std::string("SQLite ") + sqlite3_libversion() +
         ", durable: journal_mode=DELETE (a rollback journal), synchronous=FULL, each record's change its own "
         "transaction";
}

bool BuildSqliteDatabase(const std::string& path, uint32_t count) {
  // A file left at this path would make CREATE TABLE fail.
  std::filesystem::remove(path);
  SqliteConnection connection;
  if (!Open(path, connection)) return false;
  sqlite3* db = connection.db;
  SqliteStatement insert;
  // The schema has to exist before the INSERT is prepared, as SQLite compiles a statement against
  // the tables it finds. The indexes exist from the start too, so each insert fills them.
  if (!SqliteExec(db, kSchema) || !SqliteExec(db, "BEGIN") ||
      !SqlitePrepare(db,
                     "INSERT INTO files(k1, area, word, value, marked, k5, k6, record)"
                     " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                     insert))
    return false;
  for (uint32_t index = 0; index < count; ++index)
    if (!Insert(db, insert.statement, index)) return false;
  return SqliteExec(db, "COMMIT");
}

bool RunSqliteJob(const std::string& path, uint32_t count, bool check, bool durable, JobResult& result) {
  host::AreaTable table;
  BuildAreaTable(table);
  const std::vector<uint16_t> newNumbers = NewNumberOrRemoved(table);
  CountSqliteSyncs();
  SqliteConnection connection;
  if (!Open(path, connection, durable)) return false;
  sqlite3* db = connection.db;
  SqliteStatement scan, remove, update;
  if (!SqlitePrepare(db, "SELECT id, record FROM files WHERE k1 >= ?1 ORDER BY k1", scan) ||
      !SqlitePrepare(db, "DELETE FROM files WHERE id = ?1", remove) ||
      !SqlitePrepare(db, "UPDATE files SET area = ?1, k6 = ?2, record = ?3 WHERE id = ?4", update))
    return false;

  const ProcessIo io = ProcessIoNow();
  auto start = std::chrono::steady_clock::now();
  if ((!durable && !SqliteExec(db, "BEGIN")) || !BindBlob(scan.statement, 1, filedb::PackKey("!.!", 9))) return false;
  while (sqlite3_step(scan.statement) == SQLITE_ROW) {
    ++result.visited;
    int64_t id = sqlite3_column_int64(scan.statement, 0);
    filedb::FileRecord record;
    auto stored = static_cast<const uint8_t*>(sqlite3_column_blob(scan.statement, 1));
    size_t length = std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(scan.statement, 1)), record.bytes.size());
    std::copy_n(stored, length, record.bytes.begin());
    uint16_t area = filedb::AreaNumber(record);
    if (area >= newNumbers.size() || newNumbers[area] == area) continue;
    if (newNumbers[area] == 0) {
      if (sqlite3_bind_int64(remove.statement, 1, id) != SQLITE_OK || !Change(db, remove.statement, "delete", id, durable))
        return false;
      ++result.removed;
      continue;
    }
    filedb::SetAreaNumber(record, newNumbers[area]);
    filedb::SetFileName(record, filedb::UpperCaseFileName(filedb::FileName(record)));
    filedb::NormalizeKeywords(record);
    bool bound = sqlite3_bind_int(update.statement, 1, newNumbers[area]) == SQLITE_OK &&
                 BindBlob(update.statement, 2, KeywordColumn(record)) && BindRecord(update.statement, 3, record) &&
                 sqlite3_bind_int64(update.statement, 4, id) == SQLITE_OK;
    if (!bound || !Change(db, update.statement, "update", id, durable)) return false;
    ++result.renumbered;
  }
  sqlite3_reset(scan.statement);
  if (!durable && !SqliteExec(db, "COMMIT")) return false;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const ProcessIo calls = ProcessIoSince(io);
  result.syncs = SqliteSyncs();
  result.reads = calls.reads;
  result.writes = calls.writes;
  if (check) result.findings = SqliteQueryText(db, "PRAGMA quick_check") == "ok" ? 0 : 1;
  return CountAfterwards(db, count, result);
}

}  // namespace bench
