#pragma once
// Free chains: the deleted records of a data file (entry 0) and the free
// pages of each key share one scheme. A free slot holds the number of the
// next free one in its first 4 bytes (-1 for the last); the chain starts at
// freeHead and has freeCount members. Slots are never given back to the file
// system: files do not shrink.
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

// Page numbers taken for one change of a key before it changes anything:
// every page its splits and a new root can need (one a level and the root's).
// They are handed out in the order they were taken, as NewPage would have
// taken them one by one, and those not used go back, so that a failed
// allocation, or a failure before the first new page, leaves the key's header
// and free chain as they were. Each page remembers whether it came from the
// free chain.
struct PageReservation {
  static constexpr int kMostPages = kMaxPathDepth + 1;
  int count = 0;  // pages taken
  int used = 0;   // pages handed out, the first `used` of them
  int32_t pages[kMostPages] = {};
  bool fromFreeChain[kMostPages] = {};
};

// Free chains of a key (keyNumber >= 1) or of the data file's records
// (keyNumber 0). A count at its limit (allocCount when appending, freeCount
// either way) stops them with 10170 before anything changes.
// `knownLink`: the first 4 bytes of the chain's head as the caller knows
// them to be on disk; read from the file otherwise.
int32_t AllocatePageNumber(IsamFile& file, int keyNumber, const int32_t* knownLink = nullptr);
void ReleasePageNumber(IsamFile& file, int32_t pageNumber, int keyNumber);

// Takes `count` page numbers (at most kMostPages) for a change of the key;
// on a failure every number taken goes back and the status tells why.
void ReservePageNumbers(IsamFile& file, int keyNumber, int count, PageReservation& reservation);
// Gives back the numbers not handed out, the last taken first, leaving
// allocCount and the free chain as if they had never been taken. Only the
// links of the pages were read, so nothing on disk needs to change.
void ReturnUnusedPageNumbers(IsamFile& file, int keyNumber, PageReservation& reservation);

}  // namespace isam
