#include "filedb/pass_batch.h"

#include "filedb/file_database.h"
#include "filedb/record_changes.h"
#include "filedb/way_out.h"
#include "isam/engine.h"
#include "platform/clock.h"

namespace filedb {

namespace {

int64_t HeldMs(const PassBatch& batch) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - batch.lockedAt)
      .count();
}

}  // namespace

void OpenBatch(PassBatch& batch) {
  batch.shared = isam::IsamIsShared(fileDb);
  batch.records = 0;
  if (!batch.shared) return;
  LockFileDatabase();
  batch.exclusive = fileDbLocked;
  if (batch.exclusive) {
    batch.lockedAt = std::chrono::steady_clock::now();
    return;
  }
  if (WayOutTaken() == WayOut::kNone) batch.readLocked = ReadLockFileDatabase();
}

void EndBatchStep(PassBatch& batch) {
  if (batch.readLocked) ReadUnlockFileDatabase();
  batch.readLocked = false;
}

void CloseBatch(PassBatch& batch) {
  EndBatchStep(batch);
  if (!batch.exclusive) return;
  KeepGroupedChanges();
  UnlockFileDatabase();
  batch.exclusive = false;
  batch.heldSinceWindowMs += HeldMs(batch);
  if (batch.heldSinceWindowMs < kHeldBeforeWindowMs) return;
  batch.heldSinceWindowMs = 0;
  platform::Delay(kWindowMs);
  // The window is the pass's own pause, not a wait for another station's
  // lock: it does not count towards the way out's bound.
  LookForWayOut(false, false);
}

void AfterBatchRecord(PassBatch& batch, bool always) {
  if (!batch.shared) return;
  ++batch.records;
  if (batch.exclusive && !always && batch.records < kBatchRecords && HeldMs(batch) < kBatchMs) return;
  CloseBatch(batch);
  OpenBatch(batch);
}

}  // namespace filedb
