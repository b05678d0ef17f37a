#pragma once
// The public lock operations of a database opened for shared use. A database
// without multi-user information (or opened all-read-only) needs no locks:
// every call does nothing and reports ok. Under network kind 0 the locks are
// granted at once. The regions and the refresh behind them are in
// dialog_area.h.
//
// A lock is one of: none, the read lock (the own slot: keeps writers out), or
// the exclusive lock (every slot: keeps everyone out). Transitions:
//   none <-> read lock      IsamReadLock / IsamUnlock
//   none <-> exclusive      IsamLock / IsamUnlock
//   read lock -> exclusive  IsamLock (the read lock goes first: a station that
//                           then misses the exclusive lock holds none)
//   exclusive -> read lock  IsamReadLock (publishing first)
#include "isam/format/isam_file.h"

namespace isam {

void IsamReadLock(IsamFile* file);  // the read lock; an exclusive lock becomes a read lock
void IsamLock(IsamFile* file);      // the exclusive lock; a read lock becomes exclusive
void IsamUnlock(IsamFile* file);    // releases whichever lock is held

// False when the database is not usable or has no multi-user information.
bool IsamIsShared(IsamFile* file);
bool IsamIsLocked(IsamFile* file);
bool IsamIsReadLocked(IsamFile* file);
// How many other stations had taken a lock since a change was last published
// to them, as the last exclusive lock found their slots (rule 3 of
// dialog_area.h: a station taking a lock clears its slot; rule 2: a writer
// fills every other one). A sign that they are at work; 0 without
// multi-user information or when the dialog area was not valid.
uint16_t IsamOtherStationsCaughtUp(IsamFile* file);

// The work of IsamUnlock, for IsamClose: publishes and releases whatever
// lock the database holds (10340 when a release fails; the lock then counts
// as held).
void ReleaseLock(IsamFile& file);

}  // namespace isam
