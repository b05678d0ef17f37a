#pragma once
// The public lock operations of a database opened for shared use. A database
// without multi-user information (or opened all-read-only) needs no locks:
// every call does nothing and reports ok. Under network kind 0 the locks are
// granted at once; taking and releasing the lock regions of the DIA file is
// the network layer's work (network_layer.h).
#include "isam/isam_file.h"

namespace isam {

void IsamReadLock(IsamFile* file);  // the read lock; an exclusive lock becomes a read lock
void IsamLock(IsamFile* file);      // the exclusive lock; a read lock becomes exclusive
void IsamUnlock(IsamFile* file);    // releases whichever lock is held

// False when the database is not usable or has no multi-user information.
bool IsamIsShared(IsamFile* file);
bool IsamIsLocked(IsamFile* file);
bool IsamIsReadLocked(IsamFile* file);

}  // namespace isam
