// Opening a database: the DIA file first (it may hold a journal to play back
// or the dialog area of shared use), then the data file and its header, the
// index file and its key layout.
#include "isam/api/database_open.h"

#include <cstdint>
#include <new>

#include "isam/calls/call_protocol.h"
#include "isam/calls/dialog_area.h"
#include "isam/calls/network_layer.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/journal.h"
#include "isam/pager/journal_playback.h"
#include "isam/pager/key_layout.h"
#include "isam/pager/page_stack.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// What the DIA file needs once the database's files are open.
enum class DiaState { kDialogArea = 0, kEmptyJournal = 1, kJournalToPlayBack = 2 };

struct OpenAttempt {
  bool readOnly, allReadOnly, journalMode, multiUser;
  bool netOpen, lockOpen, keepDia;
  bool changedFlagAllowed = false;  // the repair opens a database marked as being changed
  EngineFile dia;
  bool diaCreated = false;
  bool openLockHeld = false;
  IsamFile* file = nullptr;
};

// Opens the DIA file, making it as a one-byte file when it is missing and
// will be kept. Without keepDia a missing DIA file is fine. Stations opening
// at once may all find it missing: only one makes it, the others open the
// file it made, and none cuts back a DIA file another station already uses.
void OpenDiaFile(OpenAttempt& attempt) {
  for (int madeByOthers = 0;;) {
    FileOpen(attempt.dia, attempt.netOpen, attempt.readOnly);
    if (IsamStatus.ok || IsamStatus.code != kFileNotFound) return;
    ResetStatus();
    if (!attempt.keepDia) return;
    if (attempt.readOnly) return SetFailure(kReadOnlyNeedsDia);
    if (attempt.diaCreated) return SetFailure(kFileNotFound);  // made, yet not there
    if (!FileCreateNew(attempt.dia)) {
      if (!IsamStatus.ok) return;
      // Made by another station meanwhile: opened now, unless it keeps vanishing.
      if (++madeByOthers > 3) return SetFailure(kFileNotFound);
      continue;
    }
    attempt.diaCreated = true;
    FileWrite(attempt.dia, &kDiaPlaceholder, 1);
    if (IsamStatus.ok) FileClose(attempt.dia);
    if (!IsamStatus.ok) return;
  }
}

void OpenDataAndIndex(OpenAttempt& attempt, const DatabaseNameParts& parts) {
  attempt.file = NewIsamFile();
  if (attempt.file == nullptr) return SetFailure(kNoMemoryForOpen);
  IsamFile& file = *attempt.file;
  AssignFileName(file.dataFile, MakeFileName(parts.dataPart, "DAT"));
  AssignFileName(file.indexFile, MakeFileName(parts.indexPart, "IX"));
  FileOpen(file.dataFile, attempt.netOpen, attempt.readOnly);
  if (!IsamStatus.ok) return;
  uint8_t headerBytes[kDataHeaderSize];
  FileReadAt(file.dataFile, 0, kDataHeaderSize, headerBytes);
  if (!IsamStatus.ok) return;
  DataHeader header = DecodeDataHeader(headerBytes);
  if (header.keyCount > kMaxKeys) return SetFailure(kTooManyKeysInHeader);
  // A record length below the header's own size would put records over the
  // header: such a data file is not usable.
  if (header.recordLength < kMinRecordLength) return SetFailure(kDatabaseNotUsable);
  file.keyCount = static_cast<int8_t>(header.keyCount);
  if (!MakeDescriptorTable(file, file.keyCount)) return SetFailure(kNoMemoryForDescriptors);
  KeyDescriptor& entry = file.keys[0];
  entry.freeHead = header.freeHead;
  entry.freeCount = header.freeCount;
  entry.allocCount = header.allocCount;
  entry.pageLength = header.recordLength;
  if (file.keyCount > 0) {
    FileOpen(file.indexFile, attempt.netOpen, attempt.readOnly);
    if (!IsamStatus.ok) {
      if (IsamStatus.code != kTooManyOpenFiles && IsamStatus.code != kDriveNotReady) SetFailure(kDatabaseNotUsable);
      return;
    }
  }
  file.slotSize = 0;
  file.slotCount = 0;
  ReadKeyLayout(file);
  if (!IsamStatus.ok) return;
  if (header.modificationFlag == 1 && !attempt.changedFlagAllowed) return SetFailure(kDatabaseNotUsable);
  file.modified = false;
  if (!Register(attempt.file)) SetFailure(kNoMemoryForOpen);
}

DiaState DecideDiaState(OpenAttempt& attempt, int64_t dialogSize) {
  if (attempt.dia.handle < 0 || attempt.diaCreated) return attempt.keepDia ? DiaState::kEmptyJournal : DiaState::kDialogArea;
  int64_t size = 0;
  FileSeekEnd(attempt.dia, size);
  if (!IsamStatus.ok) return DiaState::kDialogArea;
  DiaState state = DiaState::kJournalToPlayBack;
  if (size == 1) {
    state = DiaState::kEmptyJournal;
  } else if (size == dialogSize) {
    uint8_t mark[2];
    FileReadAt(attempt.dia, 1, 2, mark);
    if (!IsamStatus.ok) return state;
    // A dialog area that a journal-mode open without shared use keeps would
    // hide the journal behind its mark: it is played back (to the mark, so
    // nothing) and cut back, and the journal starts at offset 1.
    bool keptAsDialogArea = attempt.multiUser || !attempt.journalMode;
    if (platform::ReadU16(mark) == kDialogMark && keptAsDialogArea) state = DiaState::kDialogArea;
  }
  if (state != DiaState::kDialogArea && attempt.readOnly && (attempt.keepDia || size != 1))
    SetFailure(kReadOnlyNeedsDia);
  return state;
}

// Plays back a journal and tells other stations; under the lock on every
// station's slot when the database is shared over the network.
void PrepareDia(OpenAttempt& attempt, DiaState state, uint16_t slotBytes) {
  IsamFile& file = *attempt.file;
  if (attempt.lockOpen && !LockRegion(file.diaFile, slotBytes + 3, int64_t{stations} * slotBytes, 0, 0))
    return SetFailure(kOpenLockNotObtained);
  if (state == DiaState::kJournalToPlayBack) RollbackJournal(file);
  if (IsamStatus.ok && attempt.multiUser) {
    WriteDialogArea(file, EverythingChanged());
    if (IsamStatus.ok && file.journalMode && networkKind == 0) {
      bool flushed = false;
      FileFlush(file.diaFile, flushed, !IsSingleUser(file));
    }
  }
  if (attempt.lockOpen) {
    IsamStatusRecord outcome = IsamStatus;
    bool released = UnlockRegion(file.diaFile, slotBytes + 3, int64_t{stations} * slotBytes);
    IsamStatus = outcome;
    if (IsamStatus.ok && !released) SetFailure(kOpenLockReleaseFailed);
  }
}

void OpenDatabase(OpenAttempt& attempt, std::string_view name) {
  DatabaseNameParts parts = SplitDatabaseName(name);
  AssignFileName(attempt.dia, MakeFileName(parts.dataPart, "DIA"));
  OpenDiaFile(attempt);
  if (!IsamStatus.ok) return;
  if (attempt.lockOpen) {
    if (!LockRegion(attempt.dia, 3, 1, kExclusiveLockTimeoutMs, kLockStepMs)) return SetFailure(kOpenLockNotObtained);
    attempt.openLockHeld = true;
  }
  OpenDataAndIndex(attempt, parts);
  if (!IsamStatus.ok) return;
  IsamFile& file = *attempt.file;
  uint16_t slotBytes = SlotSizeFor(file.keyCount);
  int64_t dialogSize = DialogSizeFor(slotBytes);
  DiaState state = DecideDiaState(attempt, dialogSize);
  if (!IsamStatus.ok) return;
  file.diaFile = attempt.dia;
  attempt.dia.handle = -1;  // the IsamFile holds it from here on
  file.readOnly = attempt.readOnly;
  file.journalMode = attempt.journalMode;
  if (attempt.multiUser) {
    if (!AttachNetState(file)) return SetFailure(kNoMemoryForNetState);
    NetState& net = *file.netState;
    net.allReadOnly = attempt.allReadOnly;
    net.areaSize = static_cast<int32_t>(dialogSize - 3);
    net.slotSize = slotBytes;
    if (attempt.netOpen && !attempt.allReadOnly) {
      // A number beyond the slots would write past the dialog area.
      const uint16_t ownStation = engineSettings.stationNumber;
      if (ownStation == 0 || ownStation > stations) return SetFailure(kStationNumberZero);
      net.stationNumber = ownStation;
    }
  }
  if (state != DiaState::kDialogArea) {
    PrepareDia(attempt, state, slotBytes);
    if (!IsamStatus.ok) return;
  }
  if (attempt.openLockHeld) {
    attempt.openLockHeld = false;
    if (!UnlockRegion(file.diaFile, 3, 1)) return SetFailure(kOpenLockReleaseFailed);
  }
  if (!attempt.keepDia && file.diaFile.handle >= 0) {
    FileClose(file.diaFile);
    if (!IsamStatus.ok) return;
    if (!attempt.readOnly) {
      FileErase(file.diaFile);
      if (!IsamStatus.ok) return;
    }
  }
  // A journal made by this open starts behind the placeholder byte.
  if (attempt.diaCreated && attempt.keepDia) file.diaFile.position = 1;
  file.signature = kOpenSignature;
}

// Undoes a failed open in reverse order, keeping the failure's code.
void UndoOpen(OpenAttempt& attempt) {
  IsamStatusRecord failure = IsamStatus;
  EngineFile& dia = attempt.file != nullptr && attempt.file->diaFile.handle >= 0 ? attempt.file->diaFile : attempt.dia;
  if (IsamFile* file = attempt.file) {
    DetachNetState(*file);
    DiscardPages(*file);
    if (file->indexFile.handle >= 0) FileClose(file->indexFile);
    if (file->dataFile.handle >= 0) FileClose(file->dataFile);
    Unregister(file);
  }
  if (attempt.openLockHeld) UnlockRegion(dia, 3, 1);
  if (dia.handle >= 0) FileClose(dia);
  // A shared DIA file stays: other stations may have opened it since it was
  // made, and their locks hold only on this file.
  if (attempt.diaCreated && !attempt.netOpen) FileErase(dia);
  ReleaseIsamFile(attempt.file);
  attempt.file = nullptr;
  IsamStatus = failure;
  if (attempt.netOpen && IsamStatus.code == kOtherFailure) SetFailure(kOpenLockNotObtained);
}

}  // namespace

namespace {

void OpenWith(IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode, bool multiUser,
              bool changedFlagAllowed) {
  EnterCall(kNoDatabase, 0);
  if (IsamStatus.ok) {
    OpenAttempt attempt{};
    attempt.changedFlagAllowed = changedFlagAllowed;
    attempt.allReadOnly = allReadOnly;
    attempt.readOnly = readOnly || allReadOnly;
    attempt.journalMode = journalMode && !attempt.readOnly;
    attempt.multiUser = multiUser;
    attempt.netOpen = multiUser && networkKind != 0;
    attempt.lockOpen = attempt.netOpen && !allReadOnly;
    attempt.keepDia = multiUser ? !allReadOnly : attempt.journalMode;
    try {
      OpenDatabase(attempt, name);
    } catch (const std::bad_alloc&) {  // file names are the only other allocations
      SetFailure(kNoMemoryForOpen);
    }
    if (IsamStatus.ok)
      file = attempt.file;
    else
      UndoOpen(attempt);
  }
  LeaveCall(kNoDatabase);
}

}  // namespace

void IsamOpen(IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode,
              bool multiUser) {
  OpenWith(file, name, readOnly, allReadOnly, journalMode, multiUser, false);
}

void IsamOpenToRepair(IsamFile*& file, std::string_view name, bool readOnly, bool multiUser) {
  OpenWith(file, name, readOnly, false, false, multiUser, true);
}

}  // namespace isam
