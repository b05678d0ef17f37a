#pragma once
// The page stack: one least-recently-used cache of index pages shared by all
// open databases. All B-tree code reaches index pages only through it.
//
// The frames form a circular doubly linked ring. The frame after `ringHead`
// (head->next) is the most recently used; following `next` leads towards
// less recent use; the head itself is the least recently used frame, the one
// reused on a miss. A frame is found by (owner, key number, page number) and
// a page is held by at most one frame.
//
// Contract for callers:
//  1. A page address (IndexPage*) stays valid until the next call that may
//     reuse a frame: FetchPage, NewPage, FreePage, FlushPages with release,
//     DiscardPages, DiscardKeyPages. Re-fetch after any of them.
//  2. The caller marks a page dirty (MarkPageDirty) after changing it; the
//     stack writes dirty pages when their frame is reused or on FlushPages.
//  3. Pages are handed out unpacked (39-byte item stride, index_page.h).
//  4. Every operation reports through IsamStatus; on failure the returned
//     address is nullptr.
//
// Besides the ring, every bound frame is in a lookup table keyed by (owner,
// key number, page number), so that finding a page costs the same with 8
// frames or with 65,535; the ring alone decides which frame is reused.
#include <cstdint>

#include "isam/format/index_page.h"
#include "isam/format/isam_file.h"

namespace isam {

struct PageFrame {
  PageFrame* next = nullptr;
  PageFrame* previous = nullptr;
  IsamFile* owner = nullptr;  // none when empty
  int32_t pageNumber = 0;
  IndexPage* buffer = nullptr;
  uint16_t keyNumber = 0;
  bool dirty = false;
  bool inExpandedMemory = false;  // never set: no expanded memory is offered
  bool journaled = false;  // before-image in the journal, DIA not flushed since
  PageFrame* sameBucket = nullptr;  // the next bound frame in this frame's bucket of the lookup table
};

// Memory charged per frame: the buffer and the frame record, each raised to
// the next multiple of 8.
constexpr uint64_t kFrameBufferCharge = 2440;
constexpr uint64_t kFrameRecordCharge = 32;
constexpr int kMinFrames = 8;

extern PageFrame* ringHead;
extern uint16_t frameCount;
extern bool engineInitialised;
extern bool anyFrameInExpandedMemory;  // always false here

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

// Key number 1..keyCount.
IndexPage* FetchPage(IsamFile& file, int32_t pageNumber, int keyNumber);
// A page's item count as it stands, from its frame when it has one (the
// ring's order unchanged), else read from the index file.
uint16_t PeekItemCount(IsamFile& file, int32_t pageNumber, int keyNumber);
// With a reservation the page number is its next one; once it is used up, or
// without one, a number is allocated on the spot.
IndexPage* NewPage(IsamFile& file, int keyNumber, int32_t& pageNumber, PageReservation* reservation = nullptr);
void MarkPageDirty(IndexPage* page);
void FreePage(IndexPage* page);
void WritePage(IndexPage* page, bool keepPacked);
void FlushPages(IsamFile& file, bool release);
// Forgets the frames listed for the next flush (before the frames go).
void ForgetDirtyFrames();
void FlushKeyHeaders(IsamFile& file);
void DiscardPages(IsamFile& file);
void DiscardKeyPages(IsamFile& file, int keyNumber);

// Free chains of a key (keyNumber >= 1) or of the data file's records
// (keyNumber 0). A count at its limit (allocCount when appending, freeCount
// either way) stops them with 10170 before anything changes.
int32_t AllocatePageNumber(IsamFile& file, int keyNumber);
void ReleasePageNumber(IsamFile& file, int32_t pageNumber, int keyNumber);

// Takes `count` page numbers (at most kMostPages) for a change of the key;
// on a failure every number taken goes back and the status tells why.
void ReservePageNumbers(IsamFile& file, int keyNumber, int count, PageReservation& reservation);
// Gives back the numbers not handed out, the last taken first, leaving
// allocCount and the free chain as if they had never been taken. Only the
// links of the pages were read, so nothing on disk needs to change.
void ReturnUnusedPageNumbers(IsamFile& file, int keyNumber, PageReservation& reservation);

// One key header (26 bytes) or, for key 0, the data file header (21 bytes).
void WriteKeyHeader(IsamFile& file, int keyNumber);
void ReadKeyHeader(IsamFile& file, int keyNumber);

// File offset of page n of key k.
int64_t PageOffset(const IsamFile& file, int32_t pageNumber, int keyNumber);

// The key layout: built from the caller's key table when a database is
// created (writes slot 0 and all headers), read back from the headers at open.
struct KeySpec {
  uint8_t keyLength;
  uint8_t allowDuplicates;
};
void CreateKeyLayout(IsamFile& file, const KeySpec* keyTable);
void ReadKeyLayout(IsamFile& file);

// The most frames IsamInit builds when it is not asked for the small page
// stack: 0 leaves the cap at 65535 (as many as memory allows). A setting the
// program makes before IsamInit, like the station number.
extern uint16_t pageFrameLimit;

// The lookup table for `frames` frames, made by IsamInit once the frames are
// built (false: no memory for it) and freed with them.
bool MakeFrameTable(uint16_t frames);
void FreeFrameTable();

// Engine start and end. IsamInit returns (expanded frames << 16) | conventional frames.
int32_t IsamInit(uint8_t networkKind, int32_t heapToKeep, uint16_t expandedFrames);
void IsamExit();

}  // namespace isam
