// Stand-in for sqlite_job.cpp when SQLite was not found at configure time:
// the benchmark then measures the engine alone.
#include "sqlite_job.h"

namespace bench {

bool SqliteAvailable() { return false; }

std::string SqliteJobDescription() { return "SQLite comparison not built: SQLite3 was not found at configure time"; }

bool BuildSqliteDatabase(const std::string&, uint32_t) { return false; }

std::string SqliteDurableJobDescription() { return SqliteJobDescription(); }

bool RunSqliteJob(const std::string&, uint32_t, bool, bool, JobResult&) { return false; }

}  // namespace bench
