#pragma once
// The locking services of the network kinds. Only kind 0 (single-user: every
// lock succeeds at once) is offered so far; the multi-user kinds and the
// dialog area are built separately, and until then these calls stand where
// the engine locks, refreshes and tells other stations of changes.
#include <cstdint>

#include "isam/engine_file.h"
#include "isam/isam_file.h"

namespace isam {

constexpr int32_t kExclusiveLockTimeoutMs = 4 * 768;
constexpr int32_t kLockStepMs = 64;
constexpr uint16_t kDialogMark = 2000;

// Starts the network kind; false when it cannot run.
bool StartNetwork(uint8_t kind);
// The kind's exit step.
bool StopNetwork();
bool LockRegion(EngineFile& file, int64_t offset, int64_t length, int32_t timeoutMs, int32_t stepMs);
bool UnlockRegion(EngineFile& file, int64_t offset, int64_t length);

// Takes the read lock (exclusive false) or the exclusive lock and refreshes
// from the own slot; reports through IsamStatus.
void AcquireLock(IsamFile& file, bool exclusive);
// Releases the own station slot (the automatic read lock); false on failure.
bool ReleaseOwnSlot(IsamFile& file);
// Releases whatever lock the database holds (the work of IsamUnlock).
void ReleaseLock(IsamFile& file);
// Tells every station that everything changed (a change set of all ones).
void WriteDialogChangeSet(IsamFile& file);

}  // namespace isam
