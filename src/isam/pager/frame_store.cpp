#include "isam/pager/frame_store.h"

#include "platform/reserved_memory.h"

namespace isam {

namespace {

// The records, then the buffers in the same order.
PageFrame* frameRecords = nullptr;
platform::ReservedBlock reserved;

size_t ReservationSize(uint16_t frames) { return (sizeof(PageFrame) + sizeof(IndexPage)) * frames; }

}  // namespace

bool ReserveFrames(uint16_t frames) {
  if (!platform::ReserveBlock(reserved, ReservationSize(frames))) return false;
  // Zero bytes are an empty frame (no owner, clean, no buffer yet) whose
  // links lead to the records beside it; only the two links that close the
  // ring are written.
  frameRecords = static_cast<PageFrame*>(reserved.base);
  frameRecords[0].previous = &frameRecords[frames - 1];
  frameRecords[frames - 1].next = &frameRecords[0];
  ringHead = &frameRecords[0];
  frameCount = frames;
  return true;
}

void ReleaseFrames() {
  platform::ReleaseBlock(reserved);
  frameRecords = nullptr;
  ringHead = nullptr;
  frameCount = 0;
}

IndexPage* PlaceBuffer(PageFrame& frame) {
  if (frame.buffer == nullptr)
    frame.buffer = reinterpret_cast<IndexPage*>(frameRecords + frameCount) + (&frame - frameRecords);
  return frame.buffer;
}

}  // namespace isam
