// dovetal-bench-locking [RECORDS]: what shared use costs. The lock calls per
// call with nothing changed and with a change set, then the update pass over
// RECORDS file records (default 100000) single-user, shared, and shared
// with 4 busy node processes; then the shared pass, plain and in journal
// mode, beside 4 and 12 polling nodes (support/polling_node.h), with how
// long the nodes' locks waited during it.
// dovetal-bench-locking --node STATION HOME is one busy node, --polling-node
// STATION HOME one polling node (internal).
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
  if (argc == 4 && std::strcmp(argv[1], "--polling-node") == 0)
    return bench::RunPollingNode(static_cast<uint16_t>(std::atoi(argv[2])), argv[3]);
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
                                      {{"shared, journal mode", "", "", true, 0, true}, {}},
                                      {{"shared, 4 busy nodes", "", "", true, 4}, {}}};
  for (bench::PassRow& row : rows) {
    row.result = bench::RunPass(source, row.job, "/proc/self/exe");
    if (!row.result.ok) return 1;
  }
  bench::PrintPassTable(records, rows);

  std::printf("\nPolling nodes during the shared pass (locks asked while it ran):\n\n");
  std::printf("| pass | nodes | seconds | locks | timed out | median ms | p99 ms | longest ms | longest read ms |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (bool journal : {false, true})
    for (int nodes : {4, 12}) {
      bench::PassJob job{journal ? "journal mode" : "plain", "", "", true, nodes, journal, true};
      bench::PassResult result = bench::RunPass(source, job, "/proc/self/exe");
      if (!result.ok) return 1;
      const bench::NodeWaits& waits = result.waits;
      std::printf("| %s | %d | %.2f | %u | %u | %.1f | %.1f | %.1f | %.1f |\n", job.label.c_str(), nodes,
                  result.seconds, waits.locks, waits.timedOut, waits.medianMs, waits.p99Ms, waits.longestMs,
                  waits.longestReadMs);
    }
  return 0;
}
