#include "isam/records.h"

#include "isam/call_protocol.h"
#include "isam/journal.h"
#include "isam/page_stack.h"
#include "isam/status.h"

namespace isam {

namespace {

int64_t RecordOffset(const IsamFile& file, int32_t recordNumber) {
  return static_cast<int64_t>(recordNumber) * file.keys[0].pageLength;
}

uint32_t RecordLength(const IsamFile& file) { return static_cast<uint32_t>(file.keys[0].pageLength); }

void FlushFile(IsamFile& file, EngineFile& engineFile) {
  bool flushed = false;
  FileFlush(engineFile, flushed, !IsSingleUser(file));
}

// In journal mode the data file header on disk follows every change.
void WriteHeaderInJournalMode(IsamFile& file) {
  if (!file.journalMode) return;
  KeyDescriptor& entry = file.keys[0];
  if (IsSingleUser(file)) {
    if (entry.headerDirty) {
      WriteKeyHeader(file, 0);
      if (!IsamStatus.ok) return;
      entry.headerDirty = 0;
      entry.headerWritten = 1;
    }
    FlushFile(file, file.dataFile);
  } else {
    WriteKeyHeader(file, 0);
  }
}

// In journal mode a change ends by emptying the journal, or by playing it
// back after a failure; a successful playback reports `undoneCode`.
void FinishRecordChange(IsamFile& file, int16_t undoneCode) {
  if (!file.journalMode) return;
  if (IsamStatus.ok) {
    ResetJournal(file);
    return;
  }
  ResetStatus();
  RollbackJournal(file);
  if (IsamStatus.ok) SetFailure(undoneCode);
}

void JournalDataHeader(IsamFile& file, const uint8_t* image, int32_t freeChainValue) {
  JournalHeader(file, 0, image, freeChainValue);
  if (IsamStatus.ok && IsSingleUser(file)) FlushFile(file, file.diaFile);
}

void AddRecord(IsamFile& file, int32_t& recordNumber, const void* buffer) {
  ResetStatus();
  MarkModified(file);
  if (!IsamStatus.ok) return;
  KeyDescriptor& entry = file.keys[0];
  uint8_t image[kHeaderImageSize];
  if (file.journalMode) TakeHeaderImage(file, 0, image);
  int32_t previousHead = entry.freeHead;
  int32_t number = AllocatePageNumber(file, 0);
  if (!IsamStatus.ok) return;
  recordNumber = number;
  bool reused = entry.reusedFreePage != 0;
  if (file.journalMode) {
    JournalDataHeader(file, image, reused ? entry.freeHead : kNoFreeChainValue);
    if (!IsamStatus.ok) {
      if (!reused) --entry.allocCount;
      return;
    }
  }
  FileWriteAt(file.dataFile, RecordOffset(file, number), RecordLength(file), buffer);
  if (!IsamStatus.ok) {
    // Bytes written into a deleted record may have hit the chain's link in
    // its first 4 bytes: the slot goes back to the chain, but changed.
    if (reused && PartlyWritten(file.dataFile, RecordOffset(file, number))) file.changedInCall = true;
    if (reused) {
      entry.freeHead = previousHead;
      ++entry.freeCount;
    } else {
      --entry.allocCount;
    }
    return;
  }
  WriteHeaderInJournalMode(file);
}

void DeleteRecord(IsamFile& file, int32_t recordNumber) {
  MarkModified(file);
  if (!IsamStatus.ok) return;
  if (file.journalMode) {
    uint8_t image[kHeaderImageSize];
    TakeHeaderImage(file, 0, image);
    JournalDataHeader(file, image, kNoFreeChainValue);
    if (!IsamStatus.ok) return;
  }
  ReleasePageNumber(file, recordNumber, 0);
  if (!IsamStatus.ok) return;
  WriteHeaderInJournalMode(file);
}

}  // namespace

void RecordGet(IsamFile* file, int32_t recordNumber, void* buffer, bool noAutoLock) {
  EnterCall(file, noAutoLock ? 0 : kClassRecordGet);
  if (IsamStatus.ok) FileReadAt(file->dataFile, RecordOffset(*file, recordNumber), RecordLength(*file), buffer);
  LeaveCall(file);
}

void RecordPut(IsamFile* file, int32_t recordNumber, const void* buffer, bool noLockNeeded) {
  EnterCall(file, noLockNeeded ? kClassRecordPutNoLock : kClassRecordChange);
  if (IsamStatus.ok) {
    if (recordNumber == 0) {
      SetFailure(kRecordNumberZero);
    } else {
      FileWriteAt(file->dataFile, RecordOffset(*file, recordNumber), RecordLength(*file), buffer);
      if (IsamStatus.ok && file->journalMode && IsSingleUser(*file)) FlushFile(*file, file->dataFile);
    }
  }
  LeaveCall(file);
}

void RecordAdd(IsamFile* file, int32_t& recordNumber, const void* buffer) {
  EnterCall(file, kClassRecordChange);
  if (IsamStatus.ok) {
    AddRecord(*file, recordNumber, buffer);
    NoteFailedChange(*file);
    FinishRecordChange(*file, kRecordAddRolledBack);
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
      DeleteRecord(*file, recordNumber);
      NoteFailedChange(*file);
      FinishRecordChange(*file, kRecordDeleteRolledBack);
    }
  }
  LeaveCall(file);
}

}  // namespace isam
