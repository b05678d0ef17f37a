#pragma once
// The engine side: ALLFILES built through AddFileRecord (not timed), then the
// program's own update pass over it, filedb::UpdateFileDatabase, on the
// screen model without a terminal, single-user, plain or in journal mode.
#include <cstdint>
#include <string>

namespace bench {

// One timed run of a job and what it did.
struct JobResult {
  double seconds = 0;
  uint32_t removed = 0;
  uint32_t renumbered = 0;
  long visited = 0;           // records the pass visited (fileCount afterwards)
  int errors = 0;             // reports that went to the error log
  int findings = -1;          // what the check afterwards found; -1 not run
  long syncs = 0;             // forced writes to disk (fsync) the job asked for
  long reads = 0;             // read system calls of the timed part (support/process_io.h)
  long writes = 0;            // write system calls of the timed part
};

// From now on every report (platform::ReportError) is printed on standard
// error and counted; ReportsCounted() says how many came.
void CountReports();
int ReportsCounted();

// Starts the engine as the program does (app::StartEngine) with a page stack
// of `frames` frames, 8 being the smallest. False (after a message) when it
// cannot start or memory holds fewer frames.
bool StartEngine(uint16_t frames);

// Creates ALLFILES in `databaseDir` (ending in '/') and stores records
// 0..count-1 with all their index entries.
bool BuildEngineDatabase(const std::string& databaseDir, uint32_t count, uint16_t frames);

// Runs the pass on the ALLFILES in `databaseDir` as the program does after
// the editor: the MAKEWILD record naming the directory (and, with
// `journalMode`, asking for journal mode), ALLFILES opened by
// OpenFileDatabase, the area table of bench_records.h, fileCount = count.
// With `check`, the database is checked afterwards as dovetal-check
// --allfiles checks it (not timed).
bool RunEnginePass(const std::string& databaseDir, uint32_t count, uint16_t frames, bool check, bool journalMode,
                   JobResult& result);

}  // namespace bench
