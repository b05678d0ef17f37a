#include "isam/api/database_create.h"

#include <cstdint>
#include <new>

#include "isam/calls/call_protocol.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"

namespace isam {

namespace {

// Erases a file of the database, whatever is in the way.
void EraseQuietly(const std::string& path) {
  EngineFile file;
  AssignFileName(file, path);
  FileErase(file);
  ResetStatus();
}

// Closes (when open) and erases a file a failed create made, keeping the
// failure's code. Only a file this create made: whatever stood in the way of
// FileCreate is not touched.
void Abandon(EngineFile& file) {
  IsamStatusRecord failure = IsamStatus;
  if (file.handle >= 0) FileClose(file);
  FileErase(file);
  IsamStatus = failure;
}

// Both return whether the file was made (a later step may still have failed).
bool CreateDataFile(IsamFile& file, int32_t recordLength) {
  FileCreate(file.dataFile);
  if (!IsamStatus.ok) return false;
  KeyDescriptor& entry = file.keys[0];
  entry.freeHead = -1;
  entry.freeCount = 0;
  entry.allocCount = 0;
  entry.pageLength = recordLength;
  entry.headerDirty = 1;
  FileZeroAt(file.dataFile, 0, static_cast<uint32_t>(recordLength));
  if (IsamStatus.ok) WriteKeyHeader(file, 0);
  if (IsamStatus.ok) FileClose(file.dataFile);
  return true;
}

bool CreateIndexFile(IsamFile& file, const KeySpec* keyTable) {
  FileCreate(file.indexFile);
  if (!IsamStatus.ok) return false;
  CreateKeyLayout(file, keyTable);
  if (IsamStatus.ok) FileClose(file.indexFile);
  return true;
}

void CreateDatabase(std::string_view name, int32_t recordLength, uint16_t keyCount, const KeySpec* keyTable) {
  int16_t code = kOk;
  if (recordLength < kMinRecordLength) code = kRecordLengthTooSmall;
  if (keyCount > kMaxKeys) code = kKeyCountOutOfRange;
  IsamFile* file = NewIsamFile();
  if (file == nullptr) code = kNoMemoryForCreate;
  if (code != kOk) {
    ReleaseIsamFile(file);
    SetFailure(code);
    return;
  }
  DatabaseNameParts parts = SplitDatabaseName(name);
  EraseQuietly(MakeFileName(parts.indexPart, "IX"));
  EraseQuietly(MakeFileName(parts.dataPart, "DIA"));
  EraseQuietly(MakeFileName(parts.dataPart, "DAT"));

  file->keyCount = static_cast<int8_t>(keyCount);
  if (!MakeDescriptorTable(*file, keyCount)) {
    ReleaseIsamFile(file);
    SetFailure(kNoMemoryForDescriptors);
    return;
  }
  AssignFileName(file->dataFile, MakeFileName(parts.dataPart, "DAT"));
  AssignFileName(file->indexFile, MakeFileName(parts.indexPart, "IX"));
  const bool dataMade = CreateDataFile(*file, recordLength);
  if (!IsamStatus.ok) {
    if (dataMade) Abandon(file->dataFile);
  } else if (keyCount > 0) {
    const bool indexMade = CreateIndexFile(*file, keyTable);
    if (!IsamStatus.ok) {
      if (indexMade) Abandon(file->indexFile);
      Abandon(file->dataFile);
    }
  }
  ReleaseIsamFile(file);
}

}  // namespace

void IsamCreate(std::string_view name, int32_t recordLength, uint16_t keyCount, const KeySpec* keyTable) {
  EnterCall(kNoDatabase, 0);
  // File names are the only other allocations on the way.
  try {
    if (IsamStatus.ok) CreateDatabase(name, recordLength, keyCount, keyTable);
  } catch (const std::bad_alloc&) {
    SetFailure(kNoMemoryForCreate);
  }
  LeaveCall(kNoDatabase);
}

}  // namespace isam
