// Engine start and end: building and freeing the page stack, and the exit
// procedure that closes open databases when the program ends without IsamExit.
#include "isam/api/engine_init.h"

#include <cstdlib>
#include <new>

#include "isam/api/database_close.h"
#include "isam/calls/network_layer.h"
#include "isam/format/status.h"
#include "isam/pager/journal.h"
#include "isam/pager/page_stack.h"
#include "platform/free_memory.h"

namespace isam {

namespace {

constexpr int32_t kSmallStackFlag = 0x40000000;
constexpr uint16_t kSmallStackFrames = 8;
constexpr uint16_t kMostFrames = 65535;

// Closing writes back changed pages and headers, so data reaches the disk
// even when the program ends by another way than IsamExit. The procedure runs
// after the destructors of every static object made after its registration
// at the first IsamInit, so it uses only what outlives it: the open-file
// registry and the engine settings (static, made before the program starts),
// the frames and databases (on the heap) and the file services, whose handle
// table is never destroyed (platform/os_file.cpp).
void CloseDatabasesAtExit() {
  if (engineInitialised) IsamCloseAll();
}

void RegisterExitProcedure() {
  static bool registered = false;
  if (registered) return;
  registered = std::atexit(CloseDatabasesAtExit) == 0;
}

// The smallest block the allocator must have free for a frame record.
constexpr uint64_t kFrameRecordBlock = 25;

// A frame with a zeroed buffer that points back to it, or nullptr when the
// notional heap (less heapToKeep) or the allocator cannot give one.
PageFrame* MakeFrame(uint64_t heapToKeep) {
  if (platform::FreeMemory() < kFrameBufferCharge + kFrameRecordCharge + heapToKeep) return nullptr;
  if (platform::LargestFreeBlock() < sizeof(IndexPage)) return nullptr;
  if (!platform::TakeMemory(kFrameBufferCharge)) return nullptr;
  if (platform::LargestFreeBlock() < kFrameRecordBlock || !platform::TakeMemory(kFrameRecordCharge)) {
    platform::GiveBackMemory(kFrameBufferCharge);
    return nullptr;
  }
  PageFrame* frame = new (std::nothrow) PageFrame;
  IndexPage* buffer = new (std::nothrow) IndexPage{};
  if (frame == nullptr || buffer == nullptr) {
    delete frame;
    delete buffer;
    platform::GiveBackMemory(kFrameBufferCharge + kFrameRecordCharge);
    return nullptr;
  }
  buffer->frame = frame;
  frame->buffer = buffer;
  return frame;
}

void LinkBeforeHead(PageFrame* frame) {
  if (ringHead == nullptr) {
    frame->next = frame->previous = frame;
    ringHead = frame;
    return;
  }
  frame->next = ringHead;
  frame->previous = ringHead->previous;
  ringHead->previous->next = frame;
  ringHead->previous = frame;
}

void FreeAllFrames() {
  ClearJournaledFlags();  // both forget the frames they list
  ForgetDirtyFrames();
  PageFrame* frame = ringHead;
  for (uint16_t i = 0; i < frameCount; ++i) {
    PageFrame* previous = frame->previous;
    delete frame->buffer;
    delete frame;
    platform::GiveBackMemory(kFrameBufferCharge + kFrameRecordCharge);
    frame = previous;
  }
  ringHead = nullptr;
  frameCount = 0;
  FreeFrameTable();
}

}  // namespace

int32_t IsamInit(uint8_t kind, int32_t heapToKeep, uint16_t /*expandedFrames*/) {
  ResetStatus();
  if (engineInitialised) {
    SetFailure(kAlreadyInitialised);
    return 0;
  }
  FreeAllFrames();
  openFiles.clear();
  anyFrameInExpandedMemory = false;
  if (!StartNetwork(kind)) {
    if (IsamStatus.ok) SetFailure(kNetworkStartFailed);
    return 0;
  }
  networkKind = kind;
  // No expanded memory is offered: every frame is a conventional one.
  int64_t keep = heapToKeep < 0 ? 0 : heapToKeep;
  uint16_t cap = engineSettings.pageFrameLimit != 0 ? engineSettings.pageFrameLimit : kMostFrames;
  if (keep >= kSmallStackFlag) {
    keep -= kSmallStackFlag;
    cap = kSmallStackFrames;
  }
  while (frameCount < cap) {
    PageFrame* frame = MakeFrame(static_cast<uint64_t>(keep));
    if (frame == nullptr) break;
    LinkBeforeHead(frame);
    ++frameCount;
  }
  if (frameCount < kMinFrames || !MakeFrameTable(frameCount)) {
    FreeAllFrames();
    StopNetwork();
    SetFailure(kTooFewPageFrames);
    return 0;
  }
  engineInitialised = true;
  RegisterExitProcedure();
  return frameCount;
}

void IsamExit() {
  ResetStatus();
  if (!engineInitialised) {
    SetFailure(kNotInitialised);
    return;
  }
  IsamCloseAll();
  if (!IsamStatus.ok) return;
  engineInitialised = false;
  FreeAllFrames();
  if (!StopNetwork()) SetFailure(kNetworkExitFailed);
}

}  // namespace isam
