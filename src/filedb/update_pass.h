#pragma once
// The first step of processing: a walk through ALLFILES by key 1 that brings
// every file record in line with the edited area table. Records of deleted
// and cleared areas are removed with all their index entries; records of
// areas that got a new number receive it, with the entries that change;
// every other record stays as it is, unwritten. The walk starts at the key
// of "!.!", so records whose names sort before it are never visited.
#include <cstdint>
#include <functional>
#include <string>

namespace filedb {

// Key 1 of "!.!", where the walk starts.
std::string WalkStartKey();

// What the last pass did: records removed and records given a new number.
extern uint32_t filesRemoved;
extern uint32_t filesRenumbered;

// How the pass ended: finished when every record it had to change is
// changed; otherwise why not, in words for the operator ("the scan of
// ALLFILES ended early with error 10180").
struct PassOutcome {
  bool finished = false;
  std::string whyNot;
};

// Runs the pass in its status window, then closes ALLFILES and sets
// fileCount to the number of records visited. On a shared database the
// records are visited and changed in batches, each under one exclusive lock
// (pass_batch.h). A record
// whose lock another station keeps through the retries is given up and
// tried once more after the scan. The pass does not finish when its window
// cannot be opened (then nothing is changed and ALLFILES stays open), when
// the scan ends other than at the end of key 1, when a record is still
// given up after its second try, or when the run is given up while a lock
// is retried (way_out.h); then the host files must not be written.
PassOutcome UpdateFileDatabase();

// Test hook: runs after each record the scan has handled (changed, left as
// it is or given up), with no lock held: on a shared database the batch
// ends before it, as though full; an empty function removes it.
void SetAfterEachRecordForTesting(std::function<void()> hook);

// The figure shown before "% Done " for the n-th record of `total`: the
// percentage rounded half up, less 1 when above 0. With no total (fileCount
// 0) there is no percentage, and -1 is returned.
long ProgressPercent(long recordNumber, long total);

}  // namespace filedb
