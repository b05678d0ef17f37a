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
// key number, page number) and in a list of its key's frames
// (frame_table.h), so that finding a page, and dropping the pages of a key,
// costs the same with 8 frames or with 65,535; the ring alone decides which
// frame is reused.
//
// IsamInit reserves the frames' memory untouched (frame_store.h): a buffer is
// placed when its frame is first taken for a page, and its reference back to
// the frame is set at every binding.
#include <cstddef>
#include <cstdint>

#include "isam/format/index_page.h"
#include "isam/format/isam_file.h"

namespace isam {

struct PageReservation;  // free_chain.h

struct PageFrame;

// A link of the ring. It reads and is assigned as the frame it leads to, but
// holds that frame's distance in the frame array from the record holding the
// link, less Step: a zero link leads to the record beside it, the next one
// for `next` (Step 1), the one before for `previous` (Step -1). Only frames
// of the one array (frame_store.h) are linked; a link is never copied.
template <int Step>
struct FrameLink {
  int32_t distance = 0;

  FrameLink() = default;
  FrameLink(const FrameLink&) = delete;
  FrameLink& operator=(const FrameLink& other) { return *this = static_cast<PageFrame*>(other); }
  FrameLink& operator=(PageFrame* frame);
  operator PageFrame*() const;
  PageFrame* operator->() const { return *this; }

 private:
  PageFrame* Holder() const;
};

struct PageFrame {
  FrameLink<1> next;
  FrameLink<-1> previous;
  IsamFile* owner = nullptr;  // none when empty
  int32_t pageNumber = 0;
  IndexPage* buffer = nullptr;
  uint16_t keyNumber = 0;
  bool dirty = false;
  bool inExpandedMemory = false;  // never set: no expanded memory is offered
  bool journaled = false;  // before-image in the journal, DIA not flushed since
  PageFrame* sameBucket = nullptr;  // the next bound frame in this frame's bucket of the lookup table
  PageFrame* sameKeyNext = nullptr;  // the bound frames of the same key (frame_table.h)
  PageFrame* sameKeyPrevious = nullptr;
};

template <int Step>
PageFrame* FrameLink<Step>::Holder() const {
  constexpr size_t offset = Step == 1 ? offsetof(PageFrame, next) : offsetof(PageFrame, previous);
  return reinterpret_cast<PageFrame*>(const_cast<char*>(reinterpret_cast<const char*>(this)) - offset);
}

template <int Step>
FrameLink<Step>::operator PageFrame*() const {
  return Holder() + Step + distance;
}

template <int Step>
FrameLink<Step>& FrameLink<Step>::operator=(PageFrame* frame) {
  distance = static_cast<int32_t>(frame - Holder() - Step);
  return *this;
}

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

// File offset of page n of key k.
int64_t PageOffset(const IsamFile& file, int32_t pageNumber, int keyNumber);

}  // namespace isam
