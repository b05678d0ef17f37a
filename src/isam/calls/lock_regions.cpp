// The lock regions of a shared database's DIA file (table in dialog_area.h).
#include "isam/calls/lock_regions.h"

#include "isam/calls/dialog_area.h"
#include "isam/calls/network_layer.h"

namespace isam {

namespace {

struct Region {
  int64_t offset, length;
};

// Slot 0 up to the own slot, and the slots behind it.
Region SlotsBefore(const NetState& net) { return {kSlotsOffset, int64_t{net.stationNumber} * net.slotSize}; }
Region SlotsAfter(const NetState& net) {
  return {OwnSlotOffset(net) + net.slotSize, int64_t{stations - net.stationNumber} * net.slotSize};
}

}  // namespace

bool LockOwnSlot(IsamFile& file) {
  return LockRegion(file.diaFile, OwnSlotOffset(*file.netState), file.netState->slotSize, kReadLockTimeoutMs,
                    kLockStepMs);
}

bool UnlockOwnSlot(IsamFile& file) {
  return UnlockRegion(file.diaFile, OwnSlotOffset(*file.netState), file.netState->slotSize);
}

bool LockExclusiveRegion(IsamFile& file) {
  return LockRegion(file.diaFile, kSlotsOffset, file.netState->areaSize, kExclusiveLockTimeoutMs, kLockStepMs);
}

bool UnlockExclusiveRegion(IsamFile& file) {
  return UnlockRegion(file.diaFile, kSlotsOffset, file.netState->areaSize);
}

bool LockOtherSlots(IsamFile& file) {
  const Region before = SlotsBefore(*file.netState), after = SlotsAfter(*file.netState);
  if (!LockRegion(file.diaFile, before.offset, before.length, 0, 0)) return false;
  if (LockRegion(file.diaFile, after.offset, after.length, 0, 0)) return true;
  UnlockRegion(file.diaFile, before.offset, before.length);
  return false;
}

void UnlockOtherSlots(IsamFile& file) {
  const Region before = SlotsBefore(*file.netState), after = SlotsAfter(*file.netState);
  UnlockRegion(file.diaFile, before.offset, before.length);
  UnlockRegion(file.diaFile, after.offset, after.length);
}

}  // namespace isam
