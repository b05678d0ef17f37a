#include "isam/calls/lock_operations.h"

#include "isam/calls/call_protocol.h"
#include "isam/calls/lock_regions.h"
#include "isam/calls/network_layer.h"
#include "isam/calls/publish.h"
#include "isam/calls/station_refresh.h"
#include "isam/format/status.h"
#include "isam/pager/journal.h"

namespace isam {

namespace {

// The database's multi-user information when its locks are to be kept.
NetState* LockingState(IsamFile* file) {
  NetState* net = file->netState.get();
  return net != nullptr && !net->allReadOnly ? net : nullptr;
}

// Publishes and gives up the exclusive lock. Under a locking kind the
// database counts as unchanged again: the next change marks it anew. The
// data file's bytes known under the lock are forgotten first: once it is
// let go, other stations may change them.
void ReleaseExclusive(IsamFile& file, NetState& net) {
  Publish(file);
  if (!IsamStatus.ok) return;
  StopKnowing(file.dataFile.known);
  if (!UnlockExclusiveRegion(file)) return SetFailure(kLockReleaseFailed);
  net.locked = false;
  if (networkKind != kSingleUserKind) file.modified = false;
}

void ReleaseReadLock(IsamFile& file, NetState& net) {
  if (!UnlockOwnSlot(file)) return SetFailure(kLockReleaseFailed);
  net.readLocked = false;
}

void TakeExclusive(IsamFile& file, NetState& net) {
  if (!LockExclusiveRegion(file)) return SetFailure(kExclusiveLockNotObtained);
  Acquire(file, true);
  if (IsamStatus.ok && file.journalMode) ResetJournal(file);
  if (!IsamStatus.ok) {
    IsamStatusRecord failure = IsamStatus;
    UnlockExclusiveRegion(file);
    IsamStatus = failure;
    return;
  }
  net.locked = true;
  for (KeyDescriptor& key : file.keys) key.headerWritten = 0;
  // Under a locking kind no other station reaches the data file until the
  // lock is let go: what this one reads or writes of it meanwhile is known.
  if (networkKind != kSingleUserKind) StartKnowing(file.dataFile.known);
}

}  // namespace

void ReleaseLock(IsamFile& file) {
  NetState& net = *file.netState;
  if (net.locked)
    ReleaseExclusive(file, net);
  else if (net.readLocked)
    ReleaseReadLock(file, net);
}

void IsamReadLock(IsamFile* file) {
  EnterCall(file, 0);
  NetState* net = IsamStatus.ok ? LockingState(file) : nullptr;
  if (net != nullptr && !net->readLocked) {
    if (net->locked) ReleaseExclusive(*file, *net);
    if (IsamStatus.ok) Acquire(*file, false);
    if (IsamStatus.ok)
      net->readLocked = true;
    else if (IsamStatus.code == kOtherFailure)
      SetFailure(kReadLockNotObtained);
  }
  LeaveCall(file);
}

void IsamLock(IsamFile* file) {
  EnterCall(file, 0);
  NetState* net = IsamStatus.ok ? LockingState(file) : nullptr;
  if (net != nullptr && !net->locked) {
    if (net->readLocked) ReleaseReadLock(*file, *net);
    if (IsamStatus.ok) TakeExclusive(*file, *net);
  }
  LeaveCall(file);
}

void IsamUnlock(IsamFile* file) {
  EnterCall(file, 0);
  if (IsamStatus.ok && LockingState(file) != nullptr) ReleaseLock(*file);
  LeaveCall(file);
}

bool IsamIsShared(IsamFile* file) {
  EnterCall(file, 0);
  bool shared = IsamStatus.ok && file->netState != nullptr;
  LeaveCall(file);
  return shared;
}

bool IsamIsLocked(IsamFile* file) {
  EnterCall(file, 0);
  bool locked = IsamStatus.ok && file->netState != nullptr && file->netState->locked;
  LeaveCall(file);
  return locked;
}

bool IsamIsReadLocked(IsamFile* file) {
  EnterCall(file, 0);
  bool readLocked = IsamStatus.ok && file->netState != nullptr && file->netState->readLocked;
  LeaveCall(file);
  return readLocked;
}

uint16_t IsamOtherStationsCaughtUp(IsamFile* file) {
  EnterCall(file, 0);
  uint16_t caughtUp = IsamStatus.ok && file->netState != nullptr ? file->netState->othersCaughtUp : 0;
  LeaveCall(file);
  return caughtUp;
}

}  // namespace isam
