#pragma once
// Taking and releasing the lock regions of a shared database's DIA file
// (the region table and the rules are in dialog_area.h); each true on
// success.
#include "isam/format/isam_file.h"

namespace isam {

bool LockOwnSlot(IsamFile& file);
bool UnlockOwnSlot(IsamFile& file);
bool LockExclusiveRegion(IsamFile& file);
bool UnlockExclusiveRegion(IsamFile& file);
bool LockOtherSlots(IsamFile& file);  // both parts, or neither
void UnlockOtherSlots(IsamFile& file);

}  // namespace isam
