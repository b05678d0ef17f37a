#pragma once
// The first step of processing: a walk through ALLFILES by key 1 that brings
// every file record in line with the edited area table. Records of deleted
// and cleared areas are removed with all their index entries; records of
// areas that got a new number receive it, with the entries that change;
// every other record stays as it is, unwritten. The walk starts at the key
// of "!.!", so records whose names sort before it are never visited.
#include <cstdint>
#include <string>

namespace filedb {

// Key 1 of "!.!", where the walk starts.
std::string WalkStartKey();

// What the last pass did: records removed and records given a new number.
extern uint32_t filesRemoved;
extern uint32_t filesRenumbered;

// Runs the pass in its status window, then closes ALLFILES and sets
// fileCount to the number of records visited. Skipped, with fileCount and
// the database left as they are, when the window cannot be opened.
void UpdateFileDatabase();

// The figure shown before "% Done " for the n-th record of `total`: the
// percentage rounded half up, less 1 when above 0. With no total (fileCount
// 0) there is no percentage, and -1 is returned.
long ProgressPercent(long recordNumber, long total);

}  // namespace filedb
