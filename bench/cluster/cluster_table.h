#pragma once
// The table of dovetal-bench-cluster: for each size and job, the fastest and
// the median milliseconds per record of its runs, and the round trips per
// record of its median run by kind (lock calls, and the reads and writes of
// the data file, the index and the DIA file), with the time per record
// spent pausing before a held lock is tried again.
#include <cstdint>
#include <vector>

#include "support/pass_job.h"

namespace bench {

struct ClusterRow {
  PassJob job;
  uint32_t records = 0;
  std::vector<PassResult> runs;  // at least one
};

void PrintClusterTable(const std::vector<ClusterRow>& rows);

}  // namespace bench
