#pragma once
// What every SQLite yardstick needs: a connection and prepared statements
// that close themselves, statements run and prepared with a message on
// stderr when they fail, and SQLite's own heap accounting.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace bench {

struct SqliteConnection {
  sqlite3* db = nullptr;
  ~SqliteConnection() { sqlite3_close(db); }
};

struct SqliteStatement {
  sqlite3_stmt* statement = nullptr;
  ~SqliteStatement() { sqlite3_finalize(statement); }
};

// Prints "<program>: SQLite <what> failed at <index>: <SQLite's message>"
// and returns false.
bool SqliteFail(sqlite3* db, const char* what, uint64_t index);

bool SqliteExec(sqlite3* db, const char* sql);
bool SqlitePrepare(sqlite3* db, const char* sql, SqliteStatement& out);

// The first column of the first row of `sql`, as text ("?" when there is none).
std::string SqliteQueryText(sqlite3* db, const char* sql);

// Makes SQLite count its allocations, so that sqlite3_memory_highwater
// reports its heap peak. Must run before the library initialises itself.
void EnableSqliteMemoryStatistics();

}  // namespace bench
