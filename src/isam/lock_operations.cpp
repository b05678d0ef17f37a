#include "isam/lock_operations.h"

#include "isam/call_protocol.h"
#include "isam/network_layer.h"
#include "isam/status.h"

namespace isam {

namespace {

// The database's multi-user information when its locks are to be kept.
NetState* LockingState(IsamFile* file) {
  NetState* net = file->netState.get();
  return net != nullptr && !net->allReadOnly ? net : nullptr;
}

void DropHeldLock(IsamFile& file, NetState& net) {
  ReleaseLock(file);
  if (!IsamStatus.ok) return;
  net.locked = false;
  net.readLocked = false;
}

}  // namespace

void IsamReadLock(IsamFile* file) {
  EnterCall(file, 0);
  NetState* net = IsamStatus.ok ? LockingState(file) : nullptr;
  if (net != nullptr && !net->readLocked) {
    if (net->locked) DropHeldLock(*file, *net);
    if (IsamStatus.ok) AcquireLock(*file, false);
    if (IsamStatus.ok) net->readLocked = true;
  }
  LeaveCall(file);
}

void IsamLock(IsamFile* file) {
  EnterCall(file, 0);
  NetState* net = IsamStatus.ok ? LockingState(file) : nullptr;
  if (net != nullptr && !net->locked) {
    if (net->readLocked) DropHeldLock(*file, *net);
    if (IsamStatus.ok) AcquireLock(*file, true);
    if (IsamStatus.ok) {
      net->locked = true;
      for (KeyDescriptor& key : file->keys) key.headerWritten = 0;
    }
  }
  LeaveCall(file);
}

void IsamUnlock(IsamFile* file) {
  EnterCall(file, 0);
  NetState* net = IsamStatus.ok ? LockingState(file) : nullptr;
  if (net != nullptr && (net->locked || net->readLocked)) DropHeldLock(*file, *net);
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

}  // namespace isam
