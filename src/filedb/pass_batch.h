#pragma once
// The update pass on a shared database works in batches: it takes the
// exclusive lock once, steps along key 1, reads and changes records under
// it, and lets it go (publishing what changed, once) after kBatchRecords
// records or kBatchMs of holding, whichever comes first. In journal mode a
// batch's changes are one journaled change (record_changes.h), so a station
// that follows the locking protocol sees a batch whole or not at all.
//
// The nodes' window: once the pass has held the lock for kHeldBeforeWindowMs
// in all since its last window, the batch that ends then is followed by
// kWindowMs with no lock held. A node polls its lock every 64 ms for 768 ms
// (a read lock) or 3072 ms (the exclusive lock), so its tries span at least
// 704 ms; the pass holds the lock at most kHeldBeforeWindowMs + kBatchMs =
// 250 ms before a window of 128 ms, which holds two of any node's tries,
// and any 704 ms hold at least one whole window. So no node's lock times
// out because of the pass, only because of other nodes, and no node waits
// for the pass much longer than 250 ms.
//
// When the batch's lock is not had (another station kept it through the
// retries, lock_retry.h), the step and the read are made under a read lock
// as they would be alone, and the record reached is given up: its lock was
// just tried.
#include <chrono>
#include <cstdint>

namespace filedb {

constexpr int kBatchRecords = 100;
constexpr int64_t kBatchMs = 50;
constexpr int64_t kHeldBeforeWindowMs = 200;
constexpr int kWindowMs = 128;

struct PassBatch {
  bool shared = false;
  bool exclusive = false;   // this batch holds the exclusive lock
  bool readLocked = false;  // the lock was not had: a read lock for the step and the read
  int records = 0;
  std::chrono::steady_clock::time_point lockedAt{};
  int64_t heldSinceWindowMs = 0;
};

// Takes the lock of the batch that starts now (nothing on a database not in
// shared use).
void OpenBatch(PassBatch& batch);
// The step and the read are made: a read lock taken for them is let go.
void EndBatchStep(PassBatch& batch);
// After a record: the batch ends when it is full or has held its lock long
// enough, and the next one starts. `always`: the batch ends regardless.
void AfterBatchRecord(PassBatch& batch, bool always);
// Keeps the batch's changes and lets its lock go, followed by the nodes'
// window when it is due.
void CloseBatch(PassBatch& batch);

}  // namespace filedb
