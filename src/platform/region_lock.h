#pragma once
// Byte-range locks between the stations that share a database: the lock
// calls of the DOS network services stand on these.
//
// They are open-file-description locks (fcntl F_OFD_SETLK), not the classic
// process-wide POSIX locks, because only they behave like the network locks
// the engine was written for:
//  - a lock belongs to one open of the file, so two opens of the same file
//    exclude each other even inside one process (several stations in a test,
//    or a tool beside the program);
//  - closing some other descriptor of the same file does not drop the locks
//    (a classic POSIX lock vanishes when the process closes any descriptor of
//    the file, which would silently unlock a station);
//  - they are kept by the NFS client and server, so stations on other
//    machines that share the host's files over the network are excluded too.
// Every lock is exclusive (a write lock) on a descriptor open for writing. A
// descriptor open for reading only cannot hold one; it takes a read lock,
// which still excludes every writer, and such a station never writes.
//
// The locks are advisory: they keep out only those who ask for them, which
// every station does before it reads or changes the database.
#include <cstdint>

namespace platform {

// One attempt at the range; never waits. 0 when it is held now,
// kDosLockViolation when another open holds part of it, else the DOS error
// of the failure. A length of 0 locks nothing and succeeds.
int OsLockRegion(int handle, int64_t offset, int64_t length);
// Releases the range (what this open holds of it); 0 or the DOS error.
int OsUnlockRegion(int handle, int64_t offset, int64_t length);

// The same write lock and its test for locks that are no station's file
// service (the program's own lock on its host, instance_lock.h): outside the
// file services' operation count and test hooks. OsWriteLockRange returns as
// OsLockRegion does. OsFindLockHeld tells whether another open holds a lock
// on part of the range, and where that lock starts; it says nothing of the
// holder's process, which F_OFD_GETLK does not tell.
int OsWriteLockRange(int handle, int64_t offset, int64_t length);
bool OsFindLockHeld(int handle, int64_t offset, int64_t length, int64_t& lockStart);

// True when this system grants and releases such locks: tried on a scratch
// file in the temporary directory.
bool OsRegionLocksWork();

}  // namespace platform
