// Engine start and end: building and freeing the page stack, and the exit
// procedure that closes open databases when the program ends without IsamExit.
#include "isam/api/engine_init.h"

#include <algorithm>
#include <cstdlib>

#include "isam/api/database_close.h"
#include "isam/calls/network_layer.h"
#include "isam/format/status.h"
#include "isam/pager/frame_store.h"
#include "isam/pager/frame_table.h"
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

constexpr uint64_t kFrameCharge = kFrameBufferCharge + kFrameRecordCharge;

// Charges up to `cap` frames to the notional heap: as many as leave
// heapToKeep bytes free, each costing its buffer and its record. The frames
// share one block of memory, so the largest free block must hold them all.
uint16_t ChargeFrames(uint16_t cap, uint64_t heapToKeep) {
  const uint64_t free = platform::FreeMemory();
  uint64_t frames = free > heapToKeep ? (free - heapToKeep) / kFrameCharge : 0;
  frames = std::min({frames, platform::LargestFreeBlock() / kFrameCharge, uint64_t{cap}});
  if (!platform::TakeMemory(frames * kFrameCharge)) return 0;
  return static_cast<uint16_t>(frames);
}

void GiveBackFrames(uint16_t frames) { platform::GiveBackMemory(kFrameCharge * frames); }

// Builds the ring of `frames` charged frames; when the system refuses their
// memory, of half as many, down to the least number of frames. The frames
// not built are given back to the heap.
void BuildFrames(uint16_t frames) {
  while (frames >= kMinFrames && !ReserveFrames(frames)) {
    uint16_t kept = frames / 2;
    GiveBackFrames(static_cast<uint16_t>(frames - kept));
    frames = kept;
  }
  if (frameCount == 0) GiveBackFrames(frames);
}

void FreeAllFrames() {
  ClearJournaledFlags();  // both forget the frames they list
  ForgetDirtyFrames();
  GiveBackFrames(frameCount);
  ReleaseFrames();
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
  BuildFrames(ChargeFrames(cap, static_cast<uint64_t>(keep)));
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
