#pragma once
// The job both sides run: a file database of N generated records over 1,000
// areas, and an area table as the editor leaves it after a session in which
// 10% of the records' areas were deleted, 5% cleared and 30% moved:
//
//   old areas    1 .. 550   stay where they are (their records are unchanged)
//   old areas  551 .. 850   move: the block 701..850 is put in front of 551
//   old areas  851 .. 900   cleared
//   old areas  901 .. 1000  deleted (at the end, so no other area shifts)
//
// Records are spread evenly over the areas, so the shares of records match
// the shares of areas. Record i is the same on every run and on both sides.
#include <cstdint>
#include <vector>

#include "filedb/file_record.h"
#include "host/area_table.h"

namespace bench {

constexpr int kAreaCount = 1000;

filedb::FileRecord BenchRecord(uint32_t index);

// Fills `table` with the 1,000 areas, moved and marked as above.
void BuildAreaTable(host::AreaTable& table);

// What the pass must do to the records 0..count-1.
struct Expectation {
  uint32_t removed = 0;
  uint32_t renumbered = 0;
};
Expectation Expected(uint32_t count);

// Per old area number (index 0 unused): 0 for an area whose records go,
// otherwise its new number.
std::vector<uint16_t> NewNumberOrRemoved(const host::AreaTable& table);

}  // namespace bench
