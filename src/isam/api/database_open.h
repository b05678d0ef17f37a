#pragma once
// Creating, opening and closing a database: the data file (name + "DAT"),
// the index file (index part + "IX") and the DIA file (data part + "DIA").
#include <cstdint>
#include <string_view>

#include "isam/format/isam_file.h"
#include "isam/pager/page_stack.h"

namespace isam {

// keyTable holds 10 pairs (key length 1..30, duplicates allowed 0/1); only
// the first keyCount are used. The database is not left open.
void IsamCreate(std::string_view name, int32_t recordLength, uint16_t keyCount, const KeySpec* keyTable);

// On success file refers to the new open database; on failure it is unchanged.
void IsamOpen(IsamFile*& file, std::string_view name, bool readOnly, bool allReadOnly, bool journalMode,
              bool multiUser);

// On success (and after a failure of the final closes) file becomes nullptr.
void IsamClose(IsamFile*& file);
void IsamCloseAll();

// For tools and tests that must start afresh after a database could not be
// closed: forgets every open database without writing anything, closing its
// files and emptying its frames. What was changed only in memory is lost.
void AbandonOpenDatabases();

}  // namespace isam
