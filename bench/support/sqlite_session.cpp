/*
 * Thin helpers over the SQLite C API that turn a failure into a message and false, with SqliteFail
 * as the shared path.
 */
#include "support/sqlite_session.h"

#include <errno.h>

#include <cstdio>

namespace bench {

// sqlite3_errmsg describes the latest call on `db`, so report before using the connection again.
bool SqliteFail(sqlite3* db, const char* what, uint64_t index) {
  std::fprintf(stderr, "%s: SQLite %s failed at %llu: %s\n", program_invocation_short_name, what,
               static_cast<unsigned long long>(index), sqlite3_errmsg(db));
  return false;
}

bool SqliteExec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK || SqliteFail(db, sql, 0);
}

bool SqlitePrepare(sqlite3* db, const char* sql, SqliteStatement& out) {
  return sqlite3_prepare_v2(db, sql, -1, &out.statement, nullptr) == SQLITE_OK || SqliteFail(db, sql, 0);
}

std::string SqliteQueryText(sqlite3* db, const char* sql) {
  SqliteStatement query;
  if (!SqlitePrepare(db, sql, query) || sqlite3_step(query.statement) != SQLITE_ROW) return "?";
  const unsigned char* text = sqlite3_column_text(query.statement, 0);
  // The text belongs to the statement; the returned string is built before `query` finalizes it.
  return text != nullptr ? reinterpret_cast<const char*>(text) : "?";
}

void EnableSqliteMemoryStatistics() {
  // The static makes the setting run once, however often this is called.
  static const bool enabled = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1) == SQLITE_OK;
  (void)enabled;
}

}  // namespace bench
