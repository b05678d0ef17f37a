#pragma once
// The update pass on a shared database works in batches: it takes the
// exclusive lock once, steps along key 1, reads and changes records under
// it, and lets it go (publishing what changed, once) when its hold is used
// up or, in journal mode, after kBatchRecords records. In journal mode a
// batch's changes are one journaled change (record_changes.h), so a station
// that follows the locking protocol sees a batch whole or not at all.
//
// Holds and the nodes' window. The batches from one window to the next are
// one hold; after it the pass holds no lock for kWindowMs. The hold's bound
// follows what the pass sees of the other stations (HoldBoundMs):
//   - kShortHoldMs while they are at work: within the last
//     kQuietBeforeLongHoldMs a batch's lock try was refused, or the lock
//     found another station's slot in the dialog area empty after the pass
//     had filled it (that station has taken a lock since:
//     IsamOtherStationsCaughtUp). At the pass's first lock an empty slot
//     counts too, and after a batch that changed nothing (and so filled no
//     slot) one emptied since the last lock;
//   - kLongHoldMs once no such sign was seen for that long, or none at all.
// A batch ends once the hold's time, with what the last batch took to keep
// its changes and let the lock go, reaches the bound (HoldUsedUp): the lock
// is let go near the bound, not a whole commit after it. A sign seen at a
// batch's lock shortens the hold under way at once.
//
// Why no node's lock times out because of the pass: a node tries its lock
// every 64 ms until it has waited 768 ms (a read lock: 12 tries over 704 ms)
// or 3,072 ms (the exclusive lock: 48 tries). When the pass holds the
// exclusive lock for at most 640 ms and then holds none for 128 ms, a hold
// refuses at most ten of a node's tries, and the next two fall in the
// window, where only other nodes can refuse them: whatever the node's luck,
// two of its twelve tries find the pass holding nothing, one to spare for a
// pause of the node's own that runs late. The pass holds the lock at most
// kLongHoldMs, plus one record's change and the difference between two
// batches' commits (the last one's time is allowed for): 500 ms leave
// 140 ms for those two. When the pass's own try meets a node's lock, the
// pass waits a 64 ms step with nothing held. While other stations are seen,
// the hold is about kShortHoldMs, and a node waiting for the pass gets in
// at its fourth try (192 ms), after a slow record or commit at a later one.
//
// When the batch's lock is not had (another station kept it through the
// retries, lock_retry.h), the step and the read are made under a read lock
// as they would be alone, and the record reached is given up: its lock was
// just tried.
#include <cstdint>
#include <limits>

namespace filedb {

// A batch in journal mode holds at most kBatchRecords records: a journaled
// change costs more a record the longer it grows (what it overwrites is
// kept with its journal until its end), and 200 was the fastest measured.
// Otherwise a batch ends only with its hold: a batch's publish writes back
// every index page it changed, and the fewer the batches, the fewer the
// writes of the same page.
constexpr int kBatchRecords = 200;
// Less than three of a node's 64 ms steps, so that a node that waits from a
// short hold's start gets in at its fourth try.
constexpr int64_t kShortHoldMs = 176;
constexpr int64_t kLongHoldMs = 500;
constexpr int64_t kQuietBeforeLongHoldMs = 1000;
constexpr int kWindowMs = 128;

// The hold's state on the pass's clock (milliseconds, any origin).
struct HoldRule {
  int64_t othersSeenAtMs = std::numeric_limits<int64_t>::min() / 2;  // the last sign of other stations
  int64_t heldMs = 0;   // the lock held in the batches of this hold already closed
  int64_t closeMs = 0;  // what the last batch took to keep its changes and let the lock go
};

// A batch's lock was taken at `nowMs`; `othersSeen`: it showed signs of
// other stations at work.
void NoteOtherStations(HoldRule& rule, int64_t nowMs, bool othersSeen);
int64_t HoldBoundMs(const HoldRule& rule, int64_t nowMs);
// The batch locked at `lockedAtMs` is to end now: with what the last batch
// took to close, the hold's time reaches its bound.
bool HoldUsedUp(const HoldRule& rule, int64_t lockedAtMs, int64_t nowMs);
// The batch locked at `lockedAtMs` began to close at `closingAtMs` and let
// its lock go at `unlockedAtMs`: true when the window is due now (the hold
// is used up); the next hold then starts from nothing.
bool BatchClosed(HoldRule& rule, int64_t lockedAtMs, int64_t closingAtMs, int64_t unlockedAtMs);

struct PassBatch {
  bool shared = false;
  bool exclusive = false;   // this batch holds the exclusive lock
  bool readLocked = false;  // the lock was not had: a read lock for the step and the read
  bool slotsFilled = true;  // the last batch told the other stations of a change (none yet: as if it had)
  uint16_t caughtUpAtLastLock = 0;  // IsamOtherStationsCaughtUp at the last batch's lock
  int records = 0;
  int recordBound = std::numeric_limits<int>::max();
  int64_t lockedAtMs = 0;
  HoldRule hold;
};

// Takes the lock of the batch that starts now (nothing on a database not in
// shared use).
void OpenBatch(PassBatch& batch);
// The step and the read are made: a read lock taken for them is let go.
void EndBatchStep(PassBatch& batch);
// After a record: the batch ends when it is full or its hold is used up, and
// the next one starts.
void AfterBatchRecord(PassBatch& batch);
// Keeps the batch's changes and lets its lock go, followed by the nodes'
// window when the hold is used up.
void CloseBatch(PassBatch& batch);

}  // namespace filedb
