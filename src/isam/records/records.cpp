#include "isam/records/records.h"

#include <vector>

#include "isam/calls/call_protocol.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/free_chain.h"
#include "isam/pager/held_records.h"
#include "isam/pager/journal.h"
#include "isam/pager/journal_group.h"
#include "isam/records/record_change.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

int64_t RecordOffset(const IsamFile& file, int32_t recordNumber) {
  return static_cast<int64_t>(recordNumber) * file.keys[0].pageLength;
}

uint32_t RecordLength(const IsamFile& file) { return static_cast<uint32_t>(file.keys[0].pageLength); }

// In journal mode the data file header on disk follows every change, or
// every group of changes.
void WriteHeaderInJournalMode(IsamFile& file) {
  if (!file.journalMode || InChangeGroup(file)) return;
  KeyDescriptor& entry = file.keys[0];
  if (IsSingleUser(file)) {
    if (entry.headerDirty) {
      WriteKeyHeader(file, 0);
      if (!IsamStatus.ok) return;
      entry.headerDirty = 0;
      entry.headerWritten = 1;
    }
    ForceToDisk(file, file.dataFile);
  } else {
    WriteKeyHeader(file, 0);
  }
}

// The journal's header records go to disk before the data file changes.
void FlushJournalOfRecordChange(IsamFile& file) {
  if (IsamStatus.ok && IsSingleUser(file)) FlushJournal(file);
}

// The live values of entry 0 that an allocation changes.
struct ChainState {
  int32_t freeHead, freeCount, allocCount;
};

void AddRecord(RecordChange& change, int32_t& recordNumber, const void* buffer) {
  ResetStatus();
  if (!BeginRecordChange(change)) return;
  IsamFile& file = change.file;
  KeyDescriptor& entry = file.keys[0];
  ChainState before{entry.freeHead, entry.freeCount, entry.allocCount};
  int32_t number = AllocatePageNumber(file, 0);
  if (!IsamStatus.ok) return;
  recordNumber = number;
  // A group journaled the slot's link as it took it, and holds the record
  // until its journal is on disk.
  if (file.journalMode && !InChangeGroup(file)) {
    JournalHeader(file, 0, change.headerImage, entry.reusedFreePage ? entry.freeHead : kNoFreeChainValue);
    FlushJournalOfRecordChange(file);
  }
  if (IsamStatus.ok) WriteRecordBytes(file, number, 0, RecordLength(file), buffer, false);
  // A reused slot goes back to the head of the chain, an appended one is
  // given back; whether the journal or the record failed.
  if (!IsamStatus.ok) {
    // Bytes written into a deleted record may have hit the chain's link in
    // its first 4 bytes: the slot goes back to the chain, but changed.
    if (before.freeHead == number && PartlyWritten(file.dataFile, RecordOffset(file, number))) file.changedInCall = true;
    entry.freeHead = before.freeHead;
    entry.freeCount = before.freeCount;
    entry.allocCount = before.allocCount;
    return;
  }
  WriteHeaderInJournalMode(file);
}

// The record's first bytes, which the chain's link takes, are kept in
// `firstBytes`; true once they are.
bool DeleteRecord(RecordChange& change, int32_t recordNumber, uint8_t* firstBytes) {
  if (!BeginRecordChange(change)) return false;
  IsamFile& file = change.file;
  bool kept = false;
  if (InChangeGroup(file)) {
    CoverRecordFirstBytes(file, recordNumber);
    if (!IsamStatus.ok) return false;
  } else if (file.journalMode) {
    FileReadAt(file.dataFile, RecordOffset(file, recordNumber), 4, firstBytes);
    if (!IsamStatus.ok) return false;
    kept = true;
    JournalRecordDeletion(file, change.headerImage, recordNumber, platform::ReadI32(firstBytes));
    FlushJournalOfRecordChange(file);
    if (!IsamStatus.ok) return kept;
  }
  ReleasePageNumber(file, recordNumber, 0);
  if (IsamStatus.ok) WriteHeaderInJournalMode(file);
  return kept;
}

void GiveBackRecord(RecordChange& change) {
  if (!BeginRecordChange(change)) return;
  IsamFile& file = change.file;
  if (file.journalMode && !InChangeGroup(file)) {
    JournalHeader(file, 0, change.headerImage, kNoFreeChainValue);
    FlushJournalOfRecordChange(file);
    if (!IsamStatus.ok) return;
  }
  KeyDescriptor& entry = file.keys[0];
  --entry.allocCount;
  entry.headerDirty = 1;
  WriteHeaderInJournalMode(file);
}

// After a deletion was played back: the journal put the first bytes back
// unless they read as -2; they are put back here in any case.
void PutBackFirstBytes(IsamFile& file, int32_t recordNumber, const uint8_t* firstBytes) {
  ResetStatus();
  FileWriteAt(file.dataFile, RecordOffset(file, recordNumber), 4, firstBytes);
  if (IsamStatus.ok && IsSingleUser(file)) ForceToDisk(file, file.dataFile);
  SetFailure(IsamStatus.ok ? kRecordDeleteRolledBack : kRollbackFailed);
}

// A record in use that the group overwrites keeps its bytes in the journal's
// trailer first (journal_group.h, G5); one the group took or appended does
// not need them. A record the group deleted is not written. The record is
// held until the group ends (G8): what is on disk is the record as the
// group found it.
void PutRecordInGroup(IsamFile& file, int32_t recordNumber, const void* buffer) {
  if (DeletedInGroup(file, recordNumber)) return SetFailure(kChainCorrupt);
  bool overwrite = !SlotCovered(file, 0, recordNumber);
  if (overwrite) {
    std::vector<uint8_t> before(RecordLength(file));
    FileReadAt(file.dataFile, RecordOffset(file, recordNumber), RecordLength(file), before.data());
    if (IsamStatus.ok) JournalOverwrite(file, recordNumber, before.data());
    if (!IsamStatus.ok) return;
  }
  WriteRecordBytes(file, recordNumber, 0, RecordLength(file), buffer, overwrite);
}

}  // namespace

void CoverRecordFirstBytes(IsamFile& file, int32_t recordNumber) {
  if (SlotCovered(file, 0, recordNumber)) return;
  uint8_t firstBytes[4];
  ReadRecordBytes(file, recordNumber, 0, 4, firstBytes);
  if (IsamStatus.ok) CoverRecordFirstBytes(file, recordNumber, firstBytes);
}

void CoverRecordFirstBytes(IsamFile& file, int32_t recordNumber, const uint8_t* record) {
  if (SlotCovered(file, 0, recordNumber)) return;
  // -2 cannot be a value of the journal's header records.
  int32_t value = platform::ReadI32(record);
  if (value == kNoFreeChainValue) return SetFailure(kChainCorrupt);
  JournalFirstBytes(file, 0, recordNumber, value, true);
}

void RecordGet(IsamFile* file, int32_t recordNumber, void* buffer, bool noAutoLock) {
  EnterCall(file, noAutoLock ? 0 : kClassRecordGet);
  if (IsamStatus.ok) ReadRecordBytes(*file, recordNumber, 0, RecordLength(*file), buffer);
  LeaveCall(file);
}

void RecordPut(IsamFile* file, int32_t recordNumber, const void* buffer, bool noLockNeeded) {
  EnterCall(file, noLockNeeded ? kClassRecordPutNoLock : kClassRecordChange);
  if (IsamStatus.ok) {
    if (recordNumber == 0) {
      SetFailure(kRecordNumberZero);
    } else if (InChangeGroup(*file)) {
      PutRecordInGroup(*file, recordNumber, buffer);
    } else {
      FileWriteAt(file->dataFile, RecordOffset(*file, recordNumber), RecordLength(*file), buffer);
      if (IsamStatus.ok && file->journalMode && IsSingleUser(*file)) ForceToDisk(*file, file->dataFile);
    }
  }
  LeaveCall(file);
}

void RecordAdd(IsamFile* file, int32_t& recordNumber, const void* buffer) {
  EnterCall(file, kClassRecordChange);
  if (IsamStatus.ok) {
    RecordChange change{*file};
    AddRecord(change, recordNumber, buffer);
    EndRecordChange(change, kRecordAddRolledBack);
  }
  LeaveCall(file);
}

void RecordDelete(IsamFile* file, int32_t recordNumber) {
  EnterCall(file, kClassRecordChange);
  if (IsamStatus.ok) {
    ResetStatus();
    if (recordNumber < 1 || recordNumber > file->keys[0].allocCount) {
      SetFailure(kRecordNumberOutOfRange);
    } else {
      uint8_t firstBytes[4];
      RecordChange change{*file};
      bool kept = DeleteRecord(change, recordNumber, firstBytes);
      EndRecordChange(change, kRecordDeleteRolledBack);
      if (kept && IsamStatus.code == kRecordDeleteRolledBack) PutBackFirstBytes(*file, recordNumber, firstBytes);
    }
  }
  LeaveCall(file);
}

void RecordGiveBack(IsamFile* file, int32_t recordNumber) {
  EnterCall(file, kClassRecordChange);
  if (IsamStatus.ok) {
    if (recordNumber < 1 || recordNumber != file->keys[0].allocCount) {
      SetFailure(kRecordNumberOutOfRange);
    } else {
      RecordChange change{*file};
      GiveBackRecord(change);
      EndRecordChange(change, kRecordDeleteRolledBack);
    }
  }
  LeaveCall(file);
}

}  // namespace isam
