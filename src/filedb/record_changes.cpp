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

// Deletes every entry of `from` that `to` does not have (all of them when
// `to` is null).
void DeleteEntriesNotIn(const FileRecord& from, const FileRecord* to, int32_t dataReference) {
  const RecordEntries fromEntries = RecordEntriesOf(from);
  const RecordEntries toEntries = to != nullptr ? RecordEntriesOf(*to) : RecordEntries{};
  for (int i = 0; i < fromEntries.count; ++i) {
    const KeyEntry& entry = fromEntries.entries[i];
    if (!toEntries.Has(entry)) DeleteEntry(entry.keyNumber, dataReference, entry.key);
  }
}

// Adds every entry of `to` that `from` does not have.
void AddEntriesNotIn(const FileRecord& from, const FileRecord& to, int32_t dataReference) {
  const RecordEntries fromEntries = RecordEntriesOf(from);
  const RecordEntries toEntries = RecordEntriesOf(to);
  for (int i = 0; i < toEntries.count; ++i) {
    const KeyEntry& entry = toEntries.entries[i];
    if (!fromEntries.Has(entry)) AddEntry(entry.keyNumber, dataReference, entry.key);
  }
}

// The stored record at the reference; false (and reported) when it cannot be read.
bool LoadStored(int32_t dataReference, FileRecord& stored) {
  if (GetFileRecord(dataReference, stored)) return true;
  if (!isam::IsamStatus.ok) Report("Unable to load file record" + std::to_string(isam::IsamStatus.code));
  return false;
}

bool DeleteLocked(FileRecord& record) {
  int32_t dataReference = 0;
  FindKeyRetry(1, dataReference, FileKey(record, 1));
  if (!isam::IsamStatus.ok) return false;
  FileRecord stored;
  if (!LoadStored(dataReference, stored)) return false;
  record = stored;
  DeleteEntriesNotIn(record, nullptr, dataReference);
  isam::VarRecordDelete(fileDb, dataReference);
  if (!isam::IsamStatus.ok) Report("Unable to delete file record");
  return true;
}

bool UpdateLocked(FileRecord& record, std::string_view oldName) {
  const std::string old = UpperCaseFileName(oldName.substr(0, kFileNameMaxLength));
  SetFileName(record, UpperCaseFileName(FileName(record)));
  int32_t dataReference = 0;
  if (old != FileName(record) && FindFileRef(FileName(record), dataReference)) return false;
  if (!FindFileRef(old, dataReference)) return false;
  NormalizeKeywords(record);
  FileRecord stored;
  if (!LoadStored(dataReference, stored)) return false;
  DeleteEntriesNotIn(stored, &record, dataReference);
  isam::VarRecordPut(fileDb, dataReference, record.bytes.data(), static_cast<uint16_t>(StoredLength(record)));
  if (isam::IsamStatus.ok) {
    AddEntriesNotIn(stored, record, dataReference);
  } else {
    Report("Unable to update file record");
    // The stored record stands: give it back the entries just deleted, so
    // that the index does not describe a record that was never written.
    AddEntriesNotIn(record, stored, dataReference);
  }
  return true;
}

}  // namespace

bool DeleteFileRecord(FileRecord& record) {
  bool tookLock = LockFileDatabase();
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
  for (; next < kKeywordSlots; ++next) SetKeyword(record, next, "");
}

}  // namespace filedb
