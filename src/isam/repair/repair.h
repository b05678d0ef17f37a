#pragma once
// The repair of a damaged database, through the engine's own operations: the
// deleted-record chain is made anew by deleting its records one by one, a key
// whose tree is damaged or holds other entries than wanted is emptied (every
// page it had on its free chain) and its entries inserted afresh, and a free
// chain is made anew from the pages no tree uses. What the database must hold
// afterwards is the plan: the caller decides it from what can be read (a
// plan of entries alone, or the records' own fields).
#include <string>
#include <vector>

#include "isam/check/check_state.h"
#include "isam/format/isam_file.h"

namespace isam {

struct RepairPlan {
  // Every record the data file holds (also beyond a short allocCount) that
  // holds no live record's section: the deleted-record chain afterwards.
  std::vector<int32_t> deletedRecords;
  // By key number (entry 0 unused): the entries each tree holds afterwards.
  std::vector<std::vector<KeyEntry>> keyEntries;
};

// The plan when nothing but the database's own structures says what is
// live: a record is live when an entry of any key refers to it and it is
// not on the deleted-record chain; every key keeps the entries it could read
// that refer to a live record; the chain keeps the records it could reach
// (records past a break are left as they are: they may be live).
RepairPlan PlanFromEntries(IsamFile& file);

// Mends the open database (opened for writing; under the exclusive lock
// when shared) to the plan, one report line for each thing it did, in this
// order: the deleted-record chain, each key's tree, each key's free chain.
// Nothing is written when the database already holds the plan. The data
// file's header is written back with the database, its changed flag 0.
// A failure is left in IsamStatus and named in the last line.
std::vector<std::string> RepairDatabase(IsamFile& file, const RepairPlan& plan);

}  // namespace isam
