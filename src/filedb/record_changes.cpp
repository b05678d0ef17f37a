/*
 * Changes or removes a file record by comparing two sets of index entries, those of the stored
 * record and those it is to have, and applying only the difference. The public functions take the
 * exclusive lock around DeleteLocked and UpdateLocked, which rely on it being held from the lookup
 * to the last index change. A failed index step is reported and the remaining ones still run.
 */
#include "filedb/record_changes.h"

#include <algorithm>
#include <array>

#include "filedb/file_database.h"
#include "filedb/file_keys.h"
#include "filedb/upper_case.h"
#include "isam/engine.h"
#include "platform/error_report.h"

namespace filedb {

namespace {

constexpr size_t kKeywordKeyLength = 8;

void Report(const std::string& message) { platform::ReportError(message, false); }

void DeleteEntry(int keyNumber, int32_t dataReference, const std::string& key) {
  isam::IndexDelete(fileDb, keyNumber, dataReference, key);
  if (!isam::IsamStatus.ok) Report("Unable to delete file key #" + std::to_string(keyNumber));
}

void AddEntry(int keyNumber, int32_t dataReference, const std::string& key) {
  isam::IndexAdd(fileDb, keyNumber, dataReference, key);
  if (!isam::IsamStatus.ok) Report("Unable to add file key #" + std::to_string(keyNumber));
}

// Deletes every entry of `entries` that `kept` does not have.
void DeleteEntriesNotIn(const RecordEntries& entries, const RecordEntries& kept, int32_t dataReference) {
  for (int i = 0; i < entries.count; ++i) {
    const KeyEntry& entry = entries.entries[i];
    if (!kept.Has(entry)) DeleteEntry(entry.keyNumber, dataReference, entry.key);
  }
}

// Adds every entry of `entries` that `present` does not have.
void AddEntriesNotIn(const RecordEntries& entries, const RecordEntries& present, int32_t dataReference) {
  for (int i = 0; i < entries.count; ++i) {
    const KeyEntry& entry = entries.entries[i];
    if (!present.Has(entry)) AddEntry(entry.keyNumber, dataReference, entry.key);
  }
}

// The entries are computed from the stored record, not the caller's copy, whose fields may differ
// and would then give strings the index does not hold. They are deleted before the record, so that
// none is left pointing at a record already gone. The caller's copy stays as it was when the
// record is not found or not read.
bool DeleteLocked(FileRecord& record) {
  int32_t dataReference = 0;
  FindKeyRetry(1, dataReference, FileKey(record, 1));
  if (!isam::IsamStatus.ok) return false;
  FileRecord stored;
  if (!LoadFileRecord(dataReference, stored)) return false;
  record = stored;
  DeleteEntriesNotIn(RecordEntriesOf(record), RecordEntries{}, dataReference);
  isam::VarRecordDelete(fileDb, dataReference);
  if (!isam::IsamStatus.ok) Report("Unable to delete file record");
  return true;
}

bool UpdateLocked(FileRecord& record, std::string_view oldName) {
  const std::string old = UpperCaseFileName(oldName.substr(0, kFileNameMaxLength));
  SetFileName(record, UpperCaseFileName(FileName(record)));
  int32_t dataReference = 0;
  // Key 1 allows no duplicates, so a rename to a name already in use is refused before anything on
  // disk changes. Both names are upper-cased by now, so a difference in case alone is no rename.
  if (old != FileName(record) && FindFileRef(FileName(record), dataReference)) return false;
  if (!FindFileRef(old, dataReference)) return false;
  NormalizeKeywords(record);
  FileRecord stored;
  if (!LoadFileRecord(dataReference, stored)) return false;
  const RecordEntries storedEntries = RecordEntriesOf(stored), newEntries = RecordEntriesOf(record);
  // Example: moving a record from area 3 to area 5 changes only the strings of keys 2 and 3, which
  // begin with the area number. Those two entries are deleted here and added again after the
  // write; the others stay valid because the data reference does not change.
  DeleteEntriesNotIn(storedEntries, newEntries, dataReference);
  isam::VarRecordPut(fileDb, dataReference, record.bytes.data(), static_cast<uint16_t>(StoredLength(record)));
  if (isam::IsamStatus.ok) {
    AddEntriesNotIn(newEntries, storedEntries, dataReference);
  } else {
    Report("Unable to update file record");
    // The stored record stands: give it back the entries just deleted, so
    // that the index does not describe a record that was never written.
    AddEntriesNotIn(storedEntries, newEntries, dataReference);
  }
  return true;
}

}  // namespace

bool DeleteFileRecord(FileRecord& record) {
  bool tookLock = LockFileDatabase();
  // Tests the lock itself and not tookLock, which is also false when the caller already holds the
  // lock. In that case the lock is left for the caller to release.
  if (!fileDbLocked) return false;
  bool found = DeleteLocked(record);
  if (tookLock) UnlockFileDatabase();
  return found;
}

bool UpdateFileRecord(FileRecord& record, std::string_view oldName) {
  bool tookLock = LockFileDatabase();
  if (!fileDbLocked) return false;
  bool found = UpdateLocked(record, oldName);
  if (tookLock) UnlockFileDatabase();
  return found;
}

void NormalizeKeywords(FileRecord& record) {
  std::array<std::string, kKeywordSlots> tidied;
  for (int slot = 0; slot < kKeywordSlots; ++slot) tidied[slot] = UpperCase(Trim(Keyword(record, slot)));
  // Of keywords that give the same key, the last one stays.
  for (int slot = 0; slot < kKeywordSlots - 1; ++slot) {
    // Example: "sound", "MUSIC", "Sound" become SOUND, MUSIC, SOUND; the first is dropped and the
    // slots end as MUSIC, SOUND and four empty ones.
    if (tidied[slot].empty()) continue;
    std::string key = PackKey(tidied[slot], kKeywordKeyLength);
    for (int later = slot + 1; later < kKeywordSlots; ++later)
      if (PackKey(tidied[later], kKeywordKeyLength) == key) {
        tidied[slot].clear();
        break;
      }
  }
  int next = 0;
  for (const std::string& keyword : tidied)
    if (!keyword.empty()) SetKeyword(record, next++, keyword);
  // The slots left over still hold their old keywords, which would otherwise remain as repeats of
  // those moved forward.
  for (; next < kKeywordSlots; ++next) SetKeyword(record, next, "");
}

}  // namespace filedb
