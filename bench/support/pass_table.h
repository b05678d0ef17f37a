#pragma once
// The update passes of a benchmark in two tables: per file record what the
// pass cost and which file system calls it made, and where its time went.
#include <cstdint>
#include <vector>

#include "support/pass_job.h"

namespace bench {

struct PassRow {
  PassJob job;
  PassResult result;
};

void PrintPassTable(uint32_t records, const std::vector<PassRow>& rows);

}  // namespace bench
