#include "isam/calls/call_protocol.h"

#include <algorithm>

#include "isam/calls/lock_regions.h"
#include "isam/calls/station_refresh.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {
IsamFile noDatabaseMarker;
}  // namespace

IsamFile* const kNoDatabase = &noDatabaseMarker;

// Frames never live in expanded memory here, so no call-in-progress mark or
// mapping context is needed.
void EnterCall(IsamFile* file, uint16_t callClass) {
  ResetStatus();
  if (!engineInitialised) return SetFailure(kNotInitialised);
  if (file == nullptr) return SetFailure(kNotAnOpenDatabase);
  if (file == kNoDatabase) return;
  // A closed database's record is released: it is looked for among the open
  // ones before its signature is read.
  if (!IsRegistered(file) || file->signature != kOpenSignature) return SetFailure(kNotAnOpenDatabase);
  file->changedInCall = false;
  if ((callClass & kClassWrites) && file->readOnly) return SetFailure(kDatabaseReadOnly);
  NetState* net = file->netState.get();
  if ((callClass & kClassNeedsLock) && net != nullptr && !net->locked) return SetFailure(kExclusiveLockRequired);
  if (callClass & kClassKeyNumber) {
    int keyNumber = callClass & 0xFF;
    if (keyNumber == 0 || keyNumber > file->keyCount) return SetFailure(kKeyNumberOutOfRange);
  }
  if (net == nullptr) return;
  net->autoLocked = false;
  if ((callClass & kClassReads) && !net->locked && !net->readLocked && !net->allReadOnly) {
    Acquire(*file, false);
    if (!IsamStatus.ok) {
      if (IsamStatus.code == kOtherFailure) SetFailure(kAutoLockFailed);
      return;
    }
    net->autoLocked = true;
  }
}

void LeaveCall(IsamFile* file) {
  if (!engineInitialised || IsamStatus.code == kNotAnOpenDatabase) return;
  if (file == kNoDatabase || file == nullptr) return;
  if (IsamStatus.code == kOtherFailure && file->readOnly) SetFailure(kPassingFailure);
  NetState* net = file->netState.get();
  if (net == nullptr) return;
  if (IsamStatus.code == kOtherFailure) SetFailure(kPassingFailure);
  if (net->autoLocked) {
    if (UnlockOwnSlot(*file))
      net->autoLocked = false;
    else
      SetFailure(kAutoLockReleaseFailed);
  }
}

void MarkModified(IsamFile& file) {
  if (file.modified) return;
  file.modified = true;
  if (file.journalMode) return;
  const uint8_t changing = 1;
  FileWriteAt(file.dataFile, kModificationFlagOffset, 1, &changing);
  // The flag must be on disk before any change: the next change tries again.
  if (!IsamStatus.ok) file.modified = false;
}

void NoteFailedChange(IsamFile& file) {
  if (!IsamStatus.ok && !file.journalMode && file.changedInCall) file.changeFailed = true;
}

}  // namespace isam
