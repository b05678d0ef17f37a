// Stand-in for sqlite_workload.cpp when SQLite was not found at configure
// time: the benchmark then measures the engine alone.
#include "sqlite_workload.h"

namespace bench {

bool SqliteAvailable() { return false; }

std::string SqliteDescription() { return "SQLite comparison not built: SQLite3 was not found at configure time"; }

bool RunSqliteSize(uint32_t, const std::string&, const SqliteCache&, SizeResult&, std::string&) { return false; }

}  // namespace bench
