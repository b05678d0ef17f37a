#pragma once
// Variable-length records: one record stored as a chain of fixed-length
// records of the data file (sections). The first section sits at the
// record's own number, the one index entries refer to; the rest of the data
// follows in continuation sections, each a record of its own.
//
// First section, at record n (L = the data file's record length;
// little-endian, long = signed 32 bits):
//
// OFFSET | SIZE     | DESCRIPTION
// -------+----------+--------------------------------------------------------
//      0 | ≤ L - 6  | the first bytes of the record
//  L - 6 |        2 | data bytes in this section (0..L - 6)
//  L - 4 |        4 | number of the first continuation section, 0 for none
//
// Continuation section:
//
// OFFSET | SIZE     | DESCRIPTION
// -------+----------+--------------------------------------------------------
//      0 |        1 | 1, the continuation mark
//      1 | ≤ L - 7  | the next bytes of the record
//  L - 6 |        2 | data bytes in this section (0..L - 7)
//  L - 4 |        4 | number of the next continuation section, 0 for the last
//
// Bytes between a section's data and L - 6 are not significant. A record of
// len bytes takes 1 section when len ≤ L - 6, otherwise
// 1 + ceil((len - (L - 6)) / (L - 7)).
//
// Chain rules, checked by every walk before it trusts a chain read from disk:
//  (1) every link is 0 or a record number 1..allocCount;
//  (2) a chain meets no section twice, so it has at most allocCount sections;
//  (3) a section's count is at most its room (L - 6 first, L - 7 after);
//  (4) every continuation section starts with the mark 1.
// A chain that breaks one is damaged: the walk ends with 10170 and nothing
// is written (a get copies nothing beyond what was read; a delete or put
// finds the damage before its first change).
#include <cstdint>

#include "isam/format/isam_file.h"

namespace isam {

constexpr uint16_t kMaxVarRecordLength = 65520;  // the most a get returns
constexpr uint8_t kContinuationMark = 1;
constexpr int32_t kSectionTrailerSize = 6;  // the count and the link

// The engine-wide work buffer of the three record operations. Its content is
// scratch between calls.
bool RecordBufferAlloc(uint16_t size);  // false: no memory, nothing changed
void RecordBufferFree();
uint16_t RecordBufferSize();

// Reads record n into data. On entry length is the room of data (at most
// 65520 is used); on return it is the number of bytes read, which is less
// than the record's length when the record does not fit the room.
void VarRecordGet(IsamFile* file, int32_t recordNumber, void* data, uint16_t& length);
// Record n holds the given bytes afterwards; it keeps its number.
void VarRecordPut(IsamFile* file, int32_t recordNumber, const void* data, uint16_t length);
// Deletes record n and all its continuation sections.
void VarRecordDelete(IsamFile* file, int32_t recordNumber);

}  // namespace isam
