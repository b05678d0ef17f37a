#pragma once
// The two changes the update pass makes to a file record, each keeping the
// record and its entries under all six keys in step, under the database's
// exclusive lock. Failures on the way are reported to the error log and the
// change goes on with its next step, except where going on would add or
// delete entries computed from a record that was not read.
//
// In journal mode each record's change is one journaled change: a kill at
// any moment leaves every record wholly as before or as after it. Between
// BeginGroupedChanges and EndGroupedChanges, on a database not in shared
// use, the changes of up to 16 records in a row are one journaled change
// (fewer when its journal would grow past its bound), which
// reaches the disk with one set of forced writes; a kill leaves each of its
// records wholly as before the group. On a shared database the changes made
// under an exclusive lock the caller holds are one journaled change until
// KeepGroupedChanges, which the caller calls before it lets the lock go
// (again fewer when the journal would grow past its bound). A record whose change fails in a
// group has played the group back: the group's earlier records are then
// changed again one per change, and the failing one is left as it was with
// its reports, as when its change fails alone. The reports of a group's
// records are written once the group is kept.
#include <cstdint>
#include <string>
#include <string_view>

#include "filedb/file_record.h"

namespace filedb {

// The record the caller read at `dataReference` just before it asks for a
// change, on a database not in shared use: the change takes the stored
// record from here when it finds it at that reference, instead of reading
// it again. It serves one change; Forget drops it unused.
void NoteRecordJustRead(int32_t dataReference, const FileRecord& record);
void ForgetRecordJustRead();

void BeginGroupedChanges();
// Keeps the open group, if any; later changes start a new one.
void KeepGroupedChanges();
// Keeps the open group (plays it back instead when the end of the program
// cut a record's change short); the changes after it are each alone again.
void EndGroupedChanges();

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
