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
#include <cstdint>

#include "isam/index_page.h"
#include "isam/isam_file.h"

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

// Key number 1..keyCount.
IndexPage* FetchPage(IsamFile& file, int32_t pageNumber, int keyNumber);
IndexPage* NewPage(IsamFile& file, int keyNumber, int32_t& pageNumber);
void MarkPageDirty(IndexPage* page);
void FreePage(IndexPage* page);
void WritePage(IndexPage* page, bool keepPacked);
void FlushPages(IsamFile& file, bool release);
void FlushKeyHeaders(IsamFile& file);
void DiscardPages(IsamFile& file);
void DiscardKeyPages(IsamFile& file, int keyNumber);

// Free chains of a key (keyNumber >= 1) or of the data file's records
// (keyNumber 0).
int32_t AllocatePageNumber(IsamFile& file, int keyNumber);
void ReleasePageNumber(IsamFile& file, int32_t pageNumber, int keyNumber);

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

// Engine start and end. IsamInit returns (expanded frames << 16) | conventional frames.
int32_t IsamInit(uint8_t networkKind, int32_t heapToKeep, uint16_t expandedFrames);
void IsamExit();

}  // namespace isam
