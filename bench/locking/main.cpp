// dovetal-bench-locking [RECORDS]: what shared use costs. The lock calls per
// call with nothing changed and with a change set, then the update pass over
// RECORDS file records (default 100000) single-user, shared, and shared
// with 4 busy node processes.
// dovetal-bench-locking --node STATION HOME is one such node (internal).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lock_calls.h"
#include "support/bench_host.h"
#include "support/pass_job.h"
#include "support/pass_table.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--node") == 0)
    return bench::RunBusyNode(static_cast<uint16_t>(std::atoi(argv[2])), argv[3]);
  uint32_t records = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 100000;
  if (records == 0) {
    std::fprintf(stderr, "usage: dovetal-bench-locking [RECORDS]\n");
    return 2;
  }
  bench::BenchHost scratch;
  if (!bench::RunLockCalls(scratch.dir + "LOCKS", 20000)) return 1;
  bench::BenchHost source;
  if (!bench::WriteBenchHost(source, records)) return 1;
  std::vector<bench::PassRow> rows = {{{"single-user", "", "", false, 0}, {}},
                                      {{"shared", "", "", true, 0}, {}},
                                      {{"shared, 4 busy nodes", "", "", true, 4}, {}}};
  for (bench::PassRow& row : rows) {
    row.result = bench::RunPass(source, row.job, "/proc/self/exe");
    if (!row.result.ok) return 1;
  }
  bench::PrintPassTable(records, rows);
  return 0;
}
