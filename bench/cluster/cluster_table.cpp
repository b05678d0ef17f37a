#include "cluster_table.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// The runs in order of their time.
std::vector<PassResult> ByTime(const ClusterRow& row) {
  std::vector<PassResult> runs = row.runs;
  std::sort(runs.begin(), runs.end(), [](const PassResult& a, const PassResult& b) { return a.seconds < b.seconds; });
  return runs;
}

}  // namespace

void PrintClusterTable(const std::vector<ClusterRow>& rows) {
  std::printf("\nupdate pass, every area renumbered; ms per record (fastest / median run), and per record of the\n"
              "median run: lock calls (taking and releasing a range; refused: of those taken), reads and writes\n"
              "by file, syncs, and the ms spent pausing before a held lock is tried again\n\n");
  std::printf("| records | job | ms min | ms median | lock calls | refused | read DAT | read IX | read DIA "
              "| write DAT | write IX | write DIA | syncs | pauses ms |\n");
  std::printf("|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const ClusterRow& row : rows) {
    const std::vector<PassResult> runs = ByTime(row);
    const PassResult& median = runs[runs.size() / 2];
    const SystemCalls& calls = median.calls;
    const double perRecord = row.records;
    std::printf("| %u | %s | %.3f | %.3f | %.2f | %.3f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.3f |\n",
                row.records, row.job.label.c_str(), runs.front().seconds * 1e3 / perRecord,
                median.seconds * 1e3 / perRecord, (calls.locks.calls + calls.unlocks.calls) / perRecord,
                calls.refused / perRecord, calls.reads[kDataFile].calls / perRecord,
                calls.reads[kIndexFile].calls / perRecord, calls.reads[kDialogFile].calls / perRecord,
                calls.writes[kDataFile].calls / perRecord, calls.writes[kIndexFile].calls / perRecord,
                calls.writes[kDialogFile].calls / perRecord, calls.syncs.calls / perRecord,
                calls.sleeps.seconds * 1e3 / perRecord);
  }
}

}  // namespace bench
