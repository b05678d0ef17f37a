#include "isam/pager/frame_table.h"

#include "platform/reserved_memory.h"

namespace isam {

namespace {

// The lookup table: a power of two of buckets, each a chain of bound frames
// through sameBucket, the frame bound last first. Its memory is not charged
// to the heap beside the 2472 bytes of the frame itself.
PageFrame** frameBuckets = nullptr;
uint32_t bucketMask = 0;

// The frames bound to one key of one database, chained through sameKeyNext
// and sameKeyPrevious, the frame bound last first. A list exists while it
// holds a frame, so there are never more lists than frames; they are few in
// practice (the keys in use of the open databases) and found by a scan.
struct KeyFrames {
  const IsamFile* owner;
  int keyNumber;
  PageFrame* first;
};
KeyFrames* keyLists = nullptr;
uint32_t keyListCount = 0;

// One reservation holds the buckets and room for a list per frame.
platform::ReservedBlock reserved;

PageFrame*& BucketOf(const IsamFile* owner, int keyNumber, int32_t pageNumber) {
  uint64_t mixed = (reinterpret_cast<uintptr_t>(owner) >> 4) * 0x9E3779B97F4A7C15ull ^
                   (static_cast<uint64_t>(static_cast<uint32_t>(pageNumber)) << 4 | static_cast<uint64_t>(keyNumber));
  mixed *= 0xBF58476D1CE4E5B9ull;
  return frameBuckets[(mixed >> 32) & bucketMask];
}

KeyFrames* KeyListOf(const IsamFile* owner, int keyNumber) {
  for (uint32_t i = 0; i < keyListCount; ++i)
    if (keyLists[i].owner == owner && keyLists[i].keyNumber == keyNumber) return &keyLists[i];
  return nullptr;
}

void AddToKeyList(PageFrame* frame) {
  KeyFrames* list = KeyListOf(frame->owner, frame->keyNumber);
  if (list == nullptr) {
    list = &keyLists[keyListCount++];
    *list = KeyFrames{frame->owner, frame->keyNumber, nullptr};
  }
  frame->sameKeyPrevious = nullptr;
  frame->sameKeyNext = list->first;
  if (list->first != nullptr) list->first->sameKeyPrevious = frame;
  list->first = frame;
}

void RemoveFromKeyList(PageFrame* frame) {
  if (frame->sameKeyNext != nullptr) frame->sameKeyNext->sameKeyPrevious = frame->sameKeyPrevious;
  if (frame->sameKeyPrevious != nullptr) {
    frame->sameKeyPrevious->sameKeyNext = frame->sameKeyNext;
  } else if (KeyFrames* list = KeyListOf(frame->owner, frame->keyNumber)) {
    list->first = frame->sameKeyNext;
    if (list->first == nullptr) *list = keyLists[--keyListCount];
  }
  frame->sameKeyNext = frame->sameKeyPrevious = nullptr;
}

}  // namespace

bool MakeFrameTable(uint16_t frames) {
  FreeFrameTable();
  uint32_t buckets = 8;
  while (buckets < frames) buckets *= 2;
  const size_t bucketBytes = buckets * sizeof(PageFrame*);
  if (!platform::ReserveBlock(reserved, bucketBytes + frames * sizeof(KeyFrames))) return false;
  frameBuckets = static_cast<PageFrame**>(reserved.base);
  keyLists = reinterpret_cast<KeyFrames*>(static_cast<char*>(reserved.base) + bucketBytes);
  bucketMask = buckets - 1;
  return true;
}

void FreeFrameTable() {
  platform::ReleaseBlock(reserved);
  frameBuckets = nullptr;
  bucketMask = 0;
  keyLists = nullptr;
  keyListCount = 0;
}

PageFrame* FrameOf(const IsamFile& file, int32_t pageNumber, int keyNumber) {
  for (PageFrame* frame = BucketOf(&file, keyNumber, pageNumber); frame != nullptr; frame = frame->sameBucket)
    if (frame->pageNumber == pageNumber && frame->keyNumber == keyNumber && frame->owner == &file) return frame;
  return nullptr;
}

void AddToTable(PageFrame* frame) {
  PageFrame*& bucket = BucketOf(frame->owner, frame->keyNumber, frame->pageNumber);
  frame->sameBucket = bucket;
  bucket = frame;
  AddToKeyList(frame);
}

void RemoveFromTable(PageFrame* frame) {
  RemoveFromKeyList(frame);
  for (PageFrame** link = &BucketOf(frame->owner, frame->keyNumber, frame->pageNumber); *link != nullptr;
       link = &(*link)->sameBucket)
    if (*link == frame) {
      *link = frame->sameBucket;
      frame->sameBucket = nullptr;
      return;
    }
}

PageFrame* AnyFrameOfKey(const IsamFile& file, int keyNumber) {
  const KeyFrames* list = KeyListOf(&file, keyNumber);
  return list != nullptr ? list->first : nullptr;
}

PageFrame* AnyFrameOf(const IsamFile& file) {
  for (uint32_t i = 0; i < keyListCount; ++i)
    if (keyLists[i].owner == &file) return keyLists[i].first;
  return nullptr;
}

}  // namespace isam
