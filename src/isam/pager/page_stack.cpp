#include "isam/pager/page_stack.h"

#include <algorithm>

#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/frame_list.h"
#include "isam/pager/frame_store.h"
#include "isam/pager/frame_table.h"
#include "isam/pager/free_chain.h"
#include "isam/pager/journal.h"
#include "platform/little_endian.h"

namespace isam {

PageFrame* ringHead = nullptr;
uint16_t frameCount = 0;
bool engineInitialised = false;
bool anyFrameInExpandedMemory = false;

namespace {

const KeyDescriptor& KeyOf(const PageFrame& frame) { return frame.owner->keys[frame.keyNumber]; }

void Unlink(PageFrame* frame) {
  frame->previous->next = frame->next;
  frame->next->previous = frame->previous;
}

void LinkAfterHead(PageFrame* frame) {
  frame->previous = ringHead;
  frame->next = ringHead->next;
  ringHead->next->previous = frame;
  ringHead->next = frame;
}

void MakeMostRecent(PageFrame* frame) {
  if (frame == ringHead->next) return;
  if (frame == ringHead) {
    ringHead = ringHead->previous;
    return;
  }
  Unlink(frame);
  LinkAfterHead(frame);
}

void EmptyFrame(PageFrame* frame) {
  if (frame->owner != nullptr) RemoveFromTable(frame);
  frame->owner = nullptr;
  frame->dirty = false;
  frame->journaled = false;
}

// Visits every frame once from the head along the previous links, least
// recent first. The visit may move the frame it is given to the most recent
// place: the walk has taken the next frame before, and a moved frame lands
// behind every frame still to come.
template <typename Visit>
void ForEachFrameFromHead(Visit visit) {
  PageFrame* frame = ringHead;
  for (uint16_t i = 0; i < frameCount; ++i) {
    PageFrame* following = frame->previous;
    if (!visit(frame)) return;
    frame = following;
  }
}

// Empty frames become the least recently used, keeping the order of the rest.
void MoveOwnedFramesToFront() {
  ForEachFrameFromHead([](PageFrame* frame) {
    if (frame->owner != nullptr) MakeMostRecent(frame);
    return true;
  });
}

// The frames made dirty since a flush last walked the ring, so that a change
// in journal mode, which writes its pages at its end, writes its few pages
// without walking the ring. A frame may be listed and no longer dirty; when
// more are dirty than the list holds, FlushPages walks the ring and lists
// anew what stays dirty.
FrameList<256> dirtyFrames;

void RelistDirtyFrames() {
  ForgetDirtyFrames();
  ForEachFrameFromHead([](PageFrame* frame) {
    if (frame->owner != nullptr && frame->dirty) ListFrame(dirtyFrames, frame);
    return true;
  });
}

// Writes the listed dirty pages of `file`, stopping at a failure; the pages
// of other databases, and one whose write failed, stay listed.
void FlushListedPages(IsamFile& file) {
  int kept = 0;
  for (int i = 0; i < dirtyFrames.count; ++i) {
    PageFrame* frame = dirtyFrames.frames[i];
    if (!frame->dirty) continue;
    if (frame->owner == &file && IsamStatus.ok) {
      WritePage(frame->buffer, false);
      if (IsamStatus.ok) continue;
    }
    dirtyFrames.frames[kept++] = frame;
  }
  dirtyFrames.count = kept;
}

// Takes the least recently used frame for a new binding: a changed page in it
// is written first. The frame is empty afterwards, so a failure later on
// cannot leave it bound to a page whose buffer was packed or overwritten.
PageFrame* TakeVictimFrame() {
  PageFrame* frame = ringHead;
  if (frame->owner != nullptr && frame->dirty) {
    WritePage(frame->buffer, true);
    if (!IsamStatus.ok) return nullptr;
  }
  EmptyFrame(frame);
  PlaceBuffer(*frame);
  return frame;
}

// The frame is empty (TakeVictimFrame).
void Bind(PageFrame* frame, IsamFile& file, int32_t pageNumber, int keyNumber) {
  frame->owner = &file;
  frame->pageNumber = pageNumber;
  frame->keyNumber = static_cast<uint16_t>(keyNumber);
  frame->dirty = false;
  frame->journaled = false;
  frame->buffer->frame = frame;
  AddToTable(frame);
  MakeMostRecent(frame);
}

// The write-ahead rule: a page whose before-image sits in the journal is
// overwritten on disk only once the DIA file is on disk. False when that
// flush failed.
bool FlushJournalAhead(const PageFrame& frame) {
  IsamFile& file = *frame.owner;
  // In a group every page may be one the unflushed journal restores, and
  // the group's journal may still be held in memory (journal_group.h, G9).
  if (!file.journalMode || !(frame.journaled || file.journal.grouped)) return true;
  if (IsSingleUser(file))
    FlushJournal(file);
  else if (file.journal.grouped)
    WriteJournal(file);
  return IsamStatus.ok;
}

}  // namespace

int64_t PageOffset(const IsamFile& file, int32_t pageNumber, int keyNumber) {
  return static_cast<int64_t>(pageNumber) * file.slotSize + file.keys[keyNumber].slotOffset;
}

IndexPage* FetchPage(IsamFile& file, int32_t pageNumber, int keyNumber) {
  PageFrame* frame = FrameOf(file, pageNumber, keyNumber);
  if (frame != nullptr) {
    MakeMostRecent(frame);
    return frame->buffer;
  }
  frame = TakeVictimFrame();
  if (frame == nullptr) return nullptr;
  const KeyDescriptor& key = file.keys[keyNumber];
  FileReadAt(file.indexFile, PageOffset(file, pageNumber, keyNumber), static_cast<uint32_t>(key.pageLength),
             frame->buffer->bytes);
  if (!IsamStatus.ok) return nullptr;
  UnpackPage(*frame->buffer, key.keyLength);
  Bind(frame, file, pageNumber, keyNumber);
  return frame->buffer;
}

uint16_t PeekItemCount(IsamFile& file, int32_t pageNumber, int keyNumber) {
  if (const PageFrame* frame = FrameOf(file, pageNumber, keyNumber)) return ItemCount(*frame->buffer);
  uint8_t count[2];
  FileReadAt(file.indexFile, PageOffset(file, pageNumber, keyNumber), 2, count);
  return IsamStatus.ok ? platform::ReadU16(count) : 0;
}

IndexPage* NewPage(IsamFile& file, int keyNumber, int32_t& pageNumber, PageReservation* reservation) {
  PageFrame* frame = TakeVictimFrame();
  if (frame == nullptr) return nullptr;
  int32_t number = 0;
  if (reservation != nullptr && reservation->used < reservation->count) {
    number = reservation->pages[reservation->used++];
  } else {
    number = AllocatePageNumber(file, keyNumber);
    if (!IsamStatus.ok) return nullptr;
  }
  Bind(frame, file, number, keyNumber);
  pageNumber = number;
  return frame->buffer;
}

void MarkPageDirty(IndexPage* page) {
  if (!page->frame->dirty) ListFrame(dirtyFrames, page->frame);
  page->frame->dirty = true;
  page->frame->owner->changedInCall = true;
}

void FreePage(IndexPage* page) {
  PageFrame* frame = page->frame;
  // The release writes the chain's link over the page on disk.
  if (!FlushJournalAhead(*frame)) return;
  ReleasePageNumber(*frame->owner, frame->pageNumber, frame->keyNumber);
  EmptyFrame(frame);
  if (frame != ringHead) {
    Unlink(frame);
    LinkAfterHead(frame);
    ringHead = frame;
  }
}

// A write that fails leaves the frame as it was, unpacked and still dirty,
// so the change is not lost from memory.
void WritePage(IndexPage* page, bool keepPacked) {
  PageFrame* frame = page->frame;
  IsamFile& file = *frame->owner;
  if (!FlushJournalAhead(*frame)) return;
  const KeyDescriptor& key = KeyOf(*frame);
  uint32_t count = std::min<uint32_t>(ItemCount(*page), kMaxItems);
  frame->dirty = false;
  PackPage(*page, key.keyLength);
  FileWriteAt(file.indexFile, PageOffset(file, frame->pageNumber, frame->keyNumber),
              kPageHeadSize + count * DiskItemSize(key.keyLength), page->bytes);
  if (!IsamStatus.ok) {
    frame->dirty = true;
    UnpackPage(*page, key.keyLength);
    return;
  }
  if (!keepPacked) UnpackPage(*page, key.keyLength);
}

void FlushPages(IsamFile& file, bool release) {
  if (!release && !dirtyFrames.overflowed) return FlushListedPages(file);
  ForEachFrameFromHead([&](PageFrame* frame) {
    if (frame->owner != &file) return true;
    if (frame->dirty) {
      WritePage(frame->buffer, release);
      if (!IsamStatus.ok) return false;
    }
    if (release) EmptyFrame(frame);
    return true;
  });
  if (IsamStatus.ok && release) MoveOwnedFramesToFront();
  RelistDirtyFrames();
}

void ForgetDirtyFrames() { ForgetListedFrames(dirtyFrames); }

void FlushKeyHeaders(IsamFile& file) {
  for (int key = 1; key <= file.keyCount; ++key) {
    KeyDescriptor& descriptor = file.keys[key];
    if (!descriptor.headerDirty) continue;
    descriptor.headerDirty = 0;
    descriptor.headerWritten = 1;
    WriteKeyHeader(file, key);
    if (!IsamStatus.ok) {
      descriptor.headerDirty = 1;
      return;
    }
  }
}

// Emptying a frame leaves it where it is in the ring, so the order in which
// the frames are emptied does not matter.
void DiscardPages(IsamFile& file) {
  while (PageFrame* frame = AnyFrameOf(file)) EmptyFrame(frame);
}

void DiscardKeyPages(IsamFile& file, int keyNumber) {
  while (PageFrame* frame = AnyFrameOfKey(file, keyNumber)) EmptyFrame(frame);
}

}  // namespace isam
