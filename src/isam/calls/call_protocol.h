#pragma once
// The frame of every public operation: EnterCall(file, class); the work when
// IsamStatus.ok; LeaveCall(file). IsamCreate and IsamOpen pass the
// no-database marker to both, IsamClose its file to EnterCall and the marker
// to LeaveCall. The marker skips every check that concerns a database.
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

// Call class bits.
constexpr uint16_t kClassWrites = 0x800;        // refused on a read-only database
constexpr uint16_t kClassNeedsLock = 0x100;     // needs the exclusive lock (multi-user)
constexpr uint16_t kClassKeyNumber = 0x400;     // low byte: key number 1..keyCount
constexpr uint16_t kClassReads = 0x200;         // takes a read lock for the call if none held
constexpr uint16_t kClassRecordGet = kClassReads;
constexpr uint16_t kClassRecordPutNoLock = kClassWrites;
constexpr uint16_t kClassRecordChange = kClassWrites | kClassNeedsLock;  // 900h
constexpr uint16_t kClassKeyRead = kClassReads | kClassKeyNumber;        // 600h + key
constexpr uint16_t kClassKeyChange = kClassWrites | kClassKeyNumber | kClassNeedsLock;  // D00h + key

// The no-database marker: distinct from none (nullptr).
extern IsamFile* const kNoDatabase;

void EnterCall(IsamFile* file, uint16_t callClass);
void LeaveCall(IsamFile* file);

// Before the first change of an open: sets `modified` and, outside journal
// mode, writes 1 into byte 20 of the data file. A failed write is left in
// IsamStatus for the caller, which stops; `modified` then stays false, so the
// next change writes the flag again before it changes anything.
void MarkModified(IsamFile& file);

// After the work of a change: a failure of a call that has changed something
// of this database (changedInCall) sets its changeFailed, outside journal
// mode, where it is not rolled back. Failures of other databases' write-backs
// met on the way do not count: their pages stay changed in memory.
void NoteFailedChange(IsamFile& file);

}  // namespace isam
