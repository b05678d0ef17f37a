#include "isam/pager/held_records.h"

#include <algorithm>
#include <cstring>

#include "isam/format/known_bytes.h"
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

namespace {

// The bytes record n holds on disk while the held records are written,
// known without a call: a held record the group overwrites nothing of is
// written before the overwritten ones; a record not held, when its bytes
// were read or written under the exclusive lock (known_bytes.h).
bool BytesOnDisk(IsamFile& file, int32_t recordNumber, bool overwritesWritten, uint8_t* bytes) {
  if (const HeldRecord* record = FindHeld(file, recordNumber)) {
    if (record->overwrite || !overwritesWritten) return false;
    std::copy(record->bytes.begin(), record->bytes.end(), bytes);
    return true;
  }
  return AnswerRead(file.dataFile.known, RecordOffset(file, recordNumber), RecordLength(file), bytes);
}

}  // namespace

// In record order, for the disk's sake, with the overwritten records behind.
// Held records of one kind that lie together go in one write; so do those
// with at most kLongestGap records between them whose bytes on disk are
// known, which are written again as they are. Bytes written unchanged leave
// the file as it was whatever becomes of the write, so a write cut short
// leaves what the single writes could leave, and the overwritten records
// are still written after every other.
void WriteHeldRecords(IsamFile& file) {
  constexpr int32_t kLongestGap = 8;
  std::vector<HeldRecord>& held = file.journal.held;
  std::sort(held.begin(), held.end(), [](const HeldRecord& a, const HeldRecord& b) {
    return a.overwrite != b.overwrite ? b.overwrite : a.number < b.number;
  });
  const uint32_t recordLength = RecordLength(file);
  std::vector<uint8_t> run;
  for (size_t first = 0, last = 0; first < held.size(); first = last) {
    run = held[first].bytes;
    for (last = first + 1; last < held.size() && held[last].overwrite == held[first].overwrite; ++last) {
      const int32_t next = held[first].number + static_cast<int32_t>(run.size() / recordLength);
      const int32_t gap = held[last].number - next;
      if (gap > kLongestGap) break;
      const size_t size = run.size();
      run.resize(size + static_cast<size_t>(gap) * recordLength);
      bool known = true;
      for (int32_t i = 0; i < gap && known; ++i) {
        uint8_t* into = run.data() + size + static_cast<size_t>(i) * recordLength;
        known = BytesOnDisk(file, next + i, held[first].overwrite, into);
      }
      if (!known) {
        run.resize(size);
        break;
      }
      run.insert(run.end(), held[last].bytes.begin(), held[last].bytes.end());
    }
    FileWriteAt(file.dataFile, RecordOffset(file, held[first].number), static_cast<uint32_t>(run.size()), run.data());
    if (!IsamStatus.ok) return;
  }
}

}  // namespace isam
