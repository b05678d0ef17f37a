#include "isam/pager/held_records.h"

#include <algorithm>
#include <cstring>

#include "isam/format/status.h"
#include "isam/pager/journal_group.h"

namespace isam {

namespace {

using HeldRecord = JournalState::HeldRecord;

uint32_t RecordLength(const IsamFile& file) { return static_cast<uint32_t>(file.keys[0].pageLength); }

int64_t RecordOffset(const IsamFile& file, int32_t recordNumber) {
  return static_cast<int64_t>(recordNumber) * file.keys[0].pageLength;
}

HeldRecord* FindHeld(IsamFile& file, int32_t recordNumber) {
  std::vector<HeldRecord>& held = file.journal.held;
  auto found = std::find_if(held.begin(), held.end(), [&](const HeldRecord& record) { return record.number == recordNumber; });
  return found == held.end() ? nullptr : &*found;
}

// A part of a record starts from its bytes on disk; a whole one needs none.
HeldRecord* Hold(IsamFile& file, int32_t recordNumber, bool whole) {
  if (HeldRecord* record = FindHeld(file, recordNumber)) return record;
  HeldRecord record{recordNumber, false, std::vector<uint8_t>(RecordLength(file))};
  if (!whole) FileReadAt(file.dataFile, RecordOffset(file, recordNumber), RecordLength(file), record.bytes.data());
  if (!IsamStatus.ok) return nullptr;
  file.journal.held.push_back(std::move(record));
  return &file.journal.held.back();
}

}  // namespace

void ReadRecordBytes(IsamFile& file, int32_t recordNumber, uint32_t offset, uint32_t count, void* buffer) {
  const HeldRecord* record = InChangeGroup(file) ? FindHeld(file, recordNumber) : nullptr;
  if (record == nullptr || offset + count > record->bytes.size())
    return FileReadAt(file.dataFile, RecordOffset(file, recordNumber) + offset, count, buffer);
  std::memcpy(buffer, record->bytes.data() + offset, count);
}

void WriteRecordBytes(IsamFile& file, int32_t recordNumber, uint32_t offset, uint32_t count, const void* bytes,
                      bool overwrite) {
  if (!InChangeGroup(file) || offset + count > RecordLength(file))
    return FileWriteAt(file.dataFile, RecordOffset(file, recordNumber) + offset, count, bytes);
  HeldRecord* record = Hold(file, recordNumber, offset == 0 && count == RecordLength(file));
  if (record == nullptr) return;
  std::memcpy(record->bytes.data() + offset, bytes, count);
  record->overwrite = record->overwrite || overwrite;
  file.changedInCall = true;
}

bool AnyRecordHeld(const IsamFile& file) { return !file.journal.held.empty(); }

// In record order, for the disk's sake, with the overwritten records behind.
void WriteHeldRecords(IsamFile& file) {
  std::vector<HeldRecord>& held = file.journal.held;
  std::sort(held.begin(), held.end(), [](const HeldRecord& a, const HeldRecord& b) {
    return a.overwrite != b.overwrite ? b.overwrite : a.number < b.number;
  });
  for (const HeldRecord& record : held) {
    FileWriteAt(file.dataFile, RecordOffset(file, record.number), RecordLength(file), record.bytes.data());
    if (!IsamStatus.ok) return;
  }
}

}  // namespace isam
