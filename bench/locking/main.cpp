// dovetal-bench-locking [--repeat R] [RECORDS]: what shared use costs. The
// lock calls per call with nothing changed and with a change set, then the
// update pass over RECORDS file records (default 100000) single-user,
// shared, shared in journal mode and shared with 4 busy node processes;
// then the shared pass, plain and in journal mode, beside 4 and 12 polling
// nodes (support/polling_node.h), with how long the nodes' locks waited
// during it. Every pass runs R times (3 by default) on a fresh copy: the
// fastest gives the tables of calls, the times show the fastest and the
// median, and the nodes' waits are those of all R passes together.
// dovetal-bench-locking --node STATION HOME is one busy node, --polling-node
// STATION HOME one polling node (internal).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lock_calls.h"
#include "support/bench_host.h"
#include "support/pass_job.h"
#include "support/pass_table.h"

namespace {

struct Repeats {
  bench::PassResult fastest;
  std::vector<double> seconds;  // sorted
  std::vector<bench::NodeLockWait> nodeWaits;
  bool ok = false;

  double Min() const { return seconds.front(); }
  double Median() const { return seconds[seconds.size() / 2]; }
};

Repeats RunRepeated(const bench::BenchHost& source, const bench::PassJob& job, int repeat) {
  Repeats repeats;
  for (int run = 0; run < repeat; ++run) {
    bench::PassResult result = bench::RunPass(source, job, "/proc/self/exe");
    if (!result.ok) return repeats;
    repeats.seconds.push_back(result.seconds);
    repeats.nodeWaits.insert(repeats.nodeWaits.end(), result.nodeWaits.begin(), result.nodeWaits.end());
    if (run == 0 || result.seconds < repeats.fastest.seconds) repeats.fastest = result;
  }
  std::sort(repeats.seconds.begin(), repeats.seconds.end());
  repeats.ok = true;
  return repeats;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--node") == 0)
    return bench::RunBusyNode(static_cast<uint16_t>(std::atoi(argv[2])), argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "--polling-node") == 0)
    return bench::RunPollingNode(static_cast<uint16_t>(std::atoi(argv[2])), argv[3]);
  int repeat = 3;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) {
    repeat = std::atoi(argv[2]);
    first = 3;
  }
  uint32_t records = argc > first ? static_cast<uint32_t>(std::strtoul(argv[first], nullptr, 10)) : 100000;
  if (records == 0 || repeat < 1 || argc > first + 1) {
    std::fprintf(stderr, "usage: dovetal-bench-locking [--repeat R] [RECORDS]\n");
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
  std::vector<Repeats> times;
  for (bench::PassRow& row : rows) {
    times.push_back(RunRepeated(source, row.job, repeat));
    if (!times.back().ok) return 1;
    row.result = times.back().fastest;
  }
  bench::PrintPassTable(records, rows);

  std::printf("\n%d repeats: seconds, and us per record as a multiple of single-user's\n\n", repeat);
  std::printf("| job | min s | median s | min x single-user | median x single-user |\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (size_t row = 0; row < rows.size(); ++row)
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f |\n", rows[row].job.label.c_str(), times[row].Min(),
                times[row].Median(), times[row].Min() / times[0].Min(), times[row].Median() / times[0].Median());

  std::printf("\nPolling nodes during the shared pass (locks asked while it ran, %d passes together):\n\n", repeat);
  std::printf("| pass | nodes | min s | median s | locks | timed out | median ms | p99 ms | longest ms | "
              "longest read ms |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (bool journal : {false, true})
    for (int nodes : {4, 12}) {
      bench::PassJob job{journal ? "journal mode" : "plain", "", "", true, nodes, journal, true};
      const Repeats repeats = RunRepeated(source, job, repeat);
      if (!repeats.ok) return 1;
      const bench::NodeWaits waits = bench::SummarizeWaits(repeats.nodeWaits);
      std::printf("| %s | %d | %.2f | %.2f | %u | %u | %.1f | %.1f | %.1f | %.1f |\n", job.label.c_str(), nodes,
                  repeats.Min(), repeats.Median(), waits.locks, waits.timedOut, waits.medianMs, waits.p99Ms,
                  waits.longestMs, waits.longestReadMs);
    }
  return 0;
}
