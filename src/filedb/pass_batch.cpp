#include "filedb/pass_batch.h"

#include <chrono>

#include "filedb/file_database.h"
#include "filedb/record_changes.h"
#include "filedb/way_out.h"
#include "isam/engine.h"
#include "platform/clock.h"

namespace filedb {

void NoteOtherStations(HoldRule& rule, int64_t nowMs, bool othersSeen) {
  if (othersSeen) rule.othersSeenAtMs = nowMs;
}

int64_t HoldBoundMs(const HoldRule& rule, int64_t nowMs) {
  return nowMs - rule.othersSeenAtMs < kQuietBeforeLongHoldMs ? kShortHoldMs : kLongHoldMs;
}

bool HoldUsedUp(const HoldRule& rule, int64_t lockedAtMs, int64_t nowMs) {
  return rule.heldMs + (nowMs - lockedAtMs) + rule.closeMs >= HoldBoundMs(rule, nowMs);
}

bool BatchClosed(HoldRule& rule, int64_t lockedAtMs, int64_t closingAtMs, int64_t unlockedAtMs) {
  rule.heldMs += unlockedAtMs - lockedAtMs;
  rule.closeMs = unlockedAtMs - closingAtMs;
  if (!HoldUsedUp(rule, unlockedAtMs, unlockedAtMs)) return false;
  rule.heldMs = 0;
  return true;
}

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A try refused makes the engine wait a step before the next. The other
// stations' slots found empty are a sign when the pass's last batch had
// filled them (at its first lock too: an empty slot may then be old news,
// but the station is more likely at work); else only those emptied since
// the last lock are, as no slot is filled again without a change.
bool OthersSeenAtLock(PassBatch& batch, int64_t delayedBeforeLock) {
  const bool refused = platform::MillisecondsDelayed() != delayedBeforeLock;
  if (!batch.exclusive) return refused;
  const uint16_t caughtUp = isam::IsamOtherStationsCaughtUp(fileDb);
  const bool emptied = batch.slotsFilled ? caughtUp > 0 : caughtUp > batch.caughtUpAtLastLock;
  batch.caughtUpAtLastLock = caughtUp;
  return refused || emptied;
}

}  // namespace

void OpenBatch(PassBatch& batch) {
  batch.shared = isam::IsamIsShared(fileDb);
  batch.records = 0;
  if (!batch.shared) return;
  batch.recordBound = fileDb->journalMode ? kBatchRecords : std::numeric_limits<int>::max();
  const int64_t delayedBeforeLock = platform::MillisecondsDelayed();
  LockFileDatabase();
  batch.exclusive = fileDbLocked;
  batch.lockedAtMs = NowMs();
  NoteOtherStations(batch.hold, batch.lockedAtMs, OthersSeenAtLock(batch, delayedBeforeLock));
  if (!batch.exclusive && WayOutTaken() == WayOut::kNone) batch.readLocked = ReadLockFileDatabase();
}

void EndBatchStep(PassBatch& batch) {
  if (batch.readLocked) ReadUnlockFileDatabase();
  batch.readLocked = false;
}

void CloseBatch(PassBatch& batch) {
  EndBatchStep(batch);
  if (!batch.exclusive) return;
  const int64_t closingAtMs = NowMs();
  KeepGroupedChanges();
  // A database in journal mode tells the others at every release, one not
  // in journal mode only after a change.
  batch.slotsFilled = fileDb->journalMode || fileDb->modified;
  UnlockFileDatabase();
  batch.exclusive = false;
  if (!BatchClosed(batch.hold, batch.lockedAtMs, closingAtMs, NowMs())) return;
  platform::Delay(kWindowMs);
  // The window is the pass's own pause, not a wait for another station's
  // lock: it does not count towards the way out's bound.
  LookForWayOut(false, false);
}

void AfterBatchRecord(PassBatch& batch) {
  if (!batch.shared) return;
  ++batch.records;
  if (batch.exclusive && batch.records < batch.recordBound &&
      !HoldUsedUp(batch.hold, batch.lockedAtMs, NowMs()))
    return;
  CloseBatch(batch);
  OpenBatch(batch);
}

}  // namespace filedb
