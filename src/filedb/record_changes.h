#pragma once
// The two changes the update pass makes to a file record, each keeping the
// record and its entries under all six keys in step, under the database's
// exclusive lock. Failures on the way are reported to the error log and the
// change goes on with its next step, except where going on would add or
// delete entries computed from a record that was not read.
#include <string>
#include <string_view>

#include "filedb/file_record.h"

namespace filedb {

// Removes the record named as `record` is, with all its index entries; the
// caller's copy is replaced by the stored one. True when it was found (and
// read) and its removal was attempted.
bool DeleteFileRecord(FileRecord& record);

// Replaces the stored record named oldName by `record` (file name upper-cased
// and keywords tidied first), changing only the index entries that differ.
// True when the stored record was found and read and the write attempted.
bool UpdateFileRecord(FileRecord& record, std::string_view oldName);

// Trims and upper-cases the six keywords, drops each one whose key a later
// keyword repeats, and packs the rest to the front.
void NormalizeKeywords(FileRecord& record);

}  // namespace filedb
