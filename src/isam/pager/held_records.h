#pragma once
// The data file's records a change group writes are held in memory until the
// group ends (journal_group.h, G8). Every read and write of a record's bytes
// made while a group is open goes through here, so that the group sees what
// it wrote; outside a group both go straight to the data file.
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

// Reads `count` bytes at `offset` within record n.
void ReadRecordBytes(IsamFile& file, int32_t recordNumber, uint32_t offset, uint32_t count, void* buffer);
// Writes them; in a group the record is held (a part of a record not held
// yet is read first). `overwrite`: the record is in use and the group
// overwrites it (G5), so it is written after every other.
void WriteRecordBytes(IsamFile& file, int32_t recordNumber, uint32_t offset, uint32_t count, const void* bytes,
                      bool overwrite);
bool AnyRecordHeld(const IsamFile& file);
// The group's end: every held record to the data file, the overwritten ones
// last, those that lie together (or with records between them whose bytes
// are known under the exclusive lock) in one write. The held records are
// forgotten with the rest of the group's journal.
void WriteHeldRecords(IsamFile& file);

}  // namespace isam
