// A station taking a lock learns what the others changed (rules 3 and 5 of
// dialog_area.h): Acquire and applying a change set.
#include "isam/calls/station_refresh.h"

#include <algorithm>
#include <utility>

#include "isam/calls/dialog_area.h"
#include "isam/calls/lock_regions.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/journal_playback.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

// Re-reads every header the set names and drops the cached pages of those
// keys (in one walk of the page stack when it names them all); the own slot
// is cleared first, so a failure half way leaves refreshAll for the next
// acquire to re-read everything.
void ApplyChangeSet(IsamFile& file, const ChangeSet& changes) {
  NetState& net = *file.netState;
  if (!AnythingChanged(changes, file.keyCount)) return;
  if (!file.readOnly)
    FileZeroAt(file.diaFile, OwnSlotOffset(net), net.slotSize);
  const bool everyKey = NamesHeadersFrom(changes, 1, file.keyCount);
  if (IsamStatus.ok && everyKey) DiscardPages(file);
  for (int header = 0; IsamStatus.ok && header <= file.keyCount; ++header) {
    if (!HeaderChanged(changes, header)) continue;
    ReadKeyHeader(file, header);
    if (!IsamStatus.ok || header == 0) continue;
    KeyDescriptor& key = file.keys[header];
    key.pathValid = 0;
    file.slotCount = std::max(file.slotCount, key.allocCount);
    if (!everyKey) DiscardKeyPages(file, header);
  }
  if (!IsamStatus.ok) net.refreshAll = true;
}

// The area is not valid: a writer did not finish. Under the lock of every
// slot (the exclusive lock, or the own slot with all the others) the journal
// is rolled back and everything counts as changed, here and for every other
// station. In journal mode the writer holding the exclusive lock leaves the
// area to its release, which always writes it whole (Publish): its journal
// takes the file until then.
void Rebuild(IsamFile& file, bool exclusive) {
  ResetStatus();
  if (!exclusive && !LockOtherSlots(file)) return SetFailure(kExclusiveLockNotObtained);
  // The lost writer may have added pages and records: the playback checks the
  // journal against the counts as that writer left them on disk.
  for (int header = 0; IsamStatus.ok && header <= file.keyCount; ++header) ReadKeyHeader(file, header);
  if (IsamStatus.ok) RollbackJournal(file);
  if (IsamStatus.ok) ApplyChangeSet(file, EverythingChanged());
  if (IsamStatus.ok && !(exclusive && file.journalMode)) WriteDialogArea(file, EverythingChanged());
  if (!exclusive) {
    IsamStatusRecord outcome = IsamStatus;
    UnlockOtherSlots(file);
    IsamStatus = outcome;
  }
}

}  // namespace

void Acquire(IsamFile& file, bool exclusive) {
  NetState& net = *file.netState;
  if (!exclusive && !LockOwnSlot(file)) return SetFailure(kOtherFailure);
  ChangeSet slot;
  bool valid = false;
  ReadOwnSlot(file, exclusive, slot, valid);
  if (IsamStatus.ok && valid) {
    ApplyChangeSet(file, std::exchange(net.refreshAll, false) ? EverythingChanged() : slot);
  } else if (IsamStatus.ok || IsamStatus.code != kOtherFailure) {
    Rebuild(file, exclusive);
  }
  if (IsamStatus.ok || exclusive) return;
  IsamStatusRecord failure = IsamStatus;
  UnlockOwnSlot(file);
  UnlockOtherSlots(file);
  IsamStatus = failure;
}

}  // namespace isam
