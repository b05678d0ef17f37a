#include "isam/records/change_group.h"

#include "isam/calls/call_protocol.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/held_records.h"
#include "isam/pager/journal.h"
#include "isam/pager/journal_group.h"
#include "isam/pager/journal_playback.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

constexpr uint16_t kDataHeaderBit = 1;
// Beyond this a group takes no further change, so that its journal stays a
// small file. A page stack too small for the pages a group journals is no
// bound: its frames are written back before the group ends, each time after
// the journal is forced, which still costs fewer forced writes than ending
// the group.
constexpr int64_t kGroupJournalRoom = 1 << 20;

// G6 and G8: the journal on disk, then the pages, the headers and the held
// records it restores, forced to disk before the journal is cut back.
void KeepGroup(IsamFile& file) {
  bool singleUser = IsSingleUser(file);
  uint16_t journaled = file.journal.headersJournaled;
  FlushJournal(file);
  if (IsamStatus.ok) FlushPages(file, false);
  if (IsamStatus.ok) FlushKeyHeaders(file);
  KeyDescriptor& entry = file.keys[0];
  if (IsamStatus.ok && entry.headerDirty) {
    WriteKeyHeader(file, 0);
    if (IsamStatus.ok && singleUser) {
      entry.headerDirty = 0;
      entry.headerWritten = 1;
    }
  }
  bool recordsWritten = AnyRecordHeld(file);
  if (IsamStatus.ok) WriteHeldRecords(file);
  if (IsamStatus.ok && singleUser && (journaled & ~kDataHeaderBit) != 0) ForceToDisk(file, file.indexFile);
  if (IsamStatus.ok && singleUser && ((journaled & kDataHeaderBit) != 0 || recordsWritten))
    ForceToDisk(file, file.dataFile);
  if (IsamStatus.ok) CutJournalBack(file);
}

}  // namespace

void IsamBeginChange(IsamFile* file) {
  EnterCall(file, kClassRecordChange);
  if (IsamStatus.ok && file->journalMode && !file->journal.grouped) {
    BeginJournaledChange(*file);  // a journal an earlier playback left is played back first
    if (IsamStatus.ok) {
      ForgetGroupJournal(*file);
      file->journal.grouped = true;
    }
  }
  LeaveCall(file);
}

bool IsamChangeGroupHasRoom(const IsamFile* file) {
  if (!InChangeGroup(*file)) return true;
  int64_t journalSize = file->diaFile.position + static_cast<int64_t>(file->journal.overwritten.size());
  return journalSize < kGroupJournalRoom;
}

// A group whose keeping fails part-way is played back: nothing of it was
// cut from the journal.
void IsamEndChange(IsamFile* file, bool keep) {
  EnterCall(file, kClassRecordChange);
  if (IsamStatus.ok && InChangeGroup(*file)) {
    if (file->journal.holdsRecords) {
      if (keep) KeepGroup(*file);
      if (!keep || (!IsamStatus.ok && file->journal.holdsRecords)) {
        IsamStatusRecord failure = IsamStatus;
        RollbackJournal(*file);
        if (IsamStatus.ok) IsamStatus = failure;
      }
      ClearJournaledFlags();
    }
    file->journal.grouped = false;
  }
  LeaveCall(file);
}

}  // namespace isam
