/*
 * Stores a record in steps that build on each other: RecordAdd yields the data reference,
 * VarRecordPut writes the bytes under it, and each index entry then carries it.
 */
#include "filedb/file_record_add.h"

#include <vector>

#include "filedb/file_keys.h"
#include "isam/engine.h"

namespace filedb {

int32_t AddFileRecord(isam::IsamFile* file, const FileRecord& record) {
  std::vector<uint8_t> empty(static_cast<size_t>(file->keys[0].pageLength), 0);
  int32_t dataReference = 0;
  isam::RecordAdd(file, dataReference, empty.data());
  if (!isam::IsamStatus.ok) return 0;
  isam::VarRecordPut(file, dataReference, record.bytes.data(), static_cast<uint16_t>(StoredLength(record)));
  if (!isam::IsamStatus.ok) return 0;
  // Entries come last, so that none refers to a section still holding only zeros.
  const RecordEntries entries = RecordEntriesOf(record);
  for (int i = 0; i < entries.count; ++i) {
    isam::IndexAdd(file, entries.entries[i].keyNumber, dataReference, entries.entries[i].key);
    if (!isam::IsamStatus.ok) return 0;
  }
  return dataReference;
}

}  // namespace filedb
