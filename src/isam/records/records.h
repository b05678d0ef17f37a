#pragma once
// Fixed-length records of a data file. Record n (1..allocCount) lies at
// n * L, L the record length. A deleted record holds in its first 4 bytes the
// number of the next deleted record (-1 for the last); its other bytes keep
// what it held. The chain starts at freeHead of the data file header and is
// used last-in first-out.
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

// Reads record n (0 reads the header record) into buffer (L bytes).
void RecordGet(IsamFile* file, int32_t recordNumber, void* buffer, bool noAutoLock);
// Overwrites record n (not 0).
void RecordPut(IsamFile* file, int32_t recordNumber, const void* buffer, bool noLockNeeded);
// Stores the buffer as a new record, reusing the slot deleted last.
void RecordAdd(IsamFile* file, int32_t& recordNumber, const void* buffer);
// Puts record n (1..allocCount) on the deleted-record chain.
void RecordDelete(IsamFile* file, int32_t recordNumber);
// In a change group: journals the first bytes of record n, which the
// group is about to delete, unless the journal restores it already.
void CoverRecordFirstBytes(IsamFile& file, int32_t recordNumber);
// The same with the record's bytes as this call read them.
void CoverRecordFirstBytes(IsamFile& file, int32_t recordNumber, const uint8_t* record);
// Gives back record n, the last record, which a change that is being undone
// appended: allocCount becomes n - 1 and its bytes are of no meaning.
void RecordGiveBack(IsamFile* file, int32_t recordNumber);

}  // namespace isam
