// Playing the journal back: every page and header recorded in the DIA file
// is put back in the index and data files, after a failed change and when an
// open finds a journal that a change left. The journal may come from another
// program of the host or from a run that was cut short, so every record is
// checked (its type, key number, page number and header values) in a first
// pass that writes nothing; the second pass writes. Record layouts are in
// journal.h.
#include "isam/pager/journal_playback.h"

#include <array>
#include <cstring>
#include <vector>

#include "isam/format/dia_file.h"
#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/free_chain.h"
#include "isam/pager/journal.h"
#include "isam/pager/journal_group.h"
#include "isam/pager/page_stack.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// What reading a record leads to: the next record, or one of the ends.
enum class Step { kNext, kEndOfJournal, kDialogArea, kFailed };

struct Playback {
  IsamFile& file;
  bool write;  // false: the checking pass
  // Each key's allocCount as the records read so far leave it.
  std::array<int32_t, kMaxKeys + 1> allocCount{};
  bool wroteAnything = false;
};

// Reads the next bytes of the journal: from the DIA file, and behind what
// it holds from the group's records held in memory (journal_group.h, G9).
// A read that comes up short is the journal's end (a record cut off there
// was never completed).
bool ReadJournal(Playback& playback, void* bytes, uint32_t count, Step& end) {
  const JournalState& journal = playback.file.journal;
  EngineFile& dia = playback.file.diaFile;
  if (!journal.unwritten.empty() && dia.position >= journal.unwrittenAt) {
    const uint64_t at = static_cast<uint64_t>(dia.position - journal.unwrittenAt);
    end = Step::kEndOfJournal;
    if (at + count > journal.unwritten.size()) return false;
    std::memcpy(bytes, journal.unwritten.data() + at, count);
    dia.position += count;
    return true;
  }
  FileRead(dia, bytes, count);
  if (IsamStatus.ok) return true;
  end = IsamStatus.code == kShortRead ? Step::kEndOfJournal : Step::kFailed;
  if (end == Step::kEndOfJournal) ResetStatus();
  return false;
}

bool InRange(int32_t number, int32_t last) { return number >= 1 && number <= last; }

// The values of a header image a playback may put in place.
bool SoundImage(const IsamFile& file, int keyNumber, const uint8_t* image, KeyDescriptor& values) {
  if (keyNumber == 0) {
    DataHeader header = DecodeDataHeader(image);
    if (header.recordLength != file.keys[0].pageLength || header.keyCount != file.keyCount) return false;
    values.freeHead = header.freeHead;
    values.freeCount = header.freeCount;
    values.allocCount = header.allocCount;
  } else {
    DecodeKeyHeader(image, values);
    if (values.pageLength != file.keys[keyNumber].pageLength) return false;
    if (values.rootPage != 0 && !InRange(values.rootPage, values.allocCount)) return false;
  }
  if (values.allocCount < 0 || values.freeCount < 0) return false;
  return values.freeHead == -1 || InRange(values.freeHead, values.allocCount);
}

Step PlayPageRecord(Playback& playback, uint16_t count) {
  IsamFile& file = playback.file;
  Step end = Step::kFailed;
  uint8_t keyBytes[2];
  if (!ReadJournal(playback, keyBytes, 2, end)) return end;
  int keyNumber = platform::ReadU16(keyBytes);
  if (!InRange(keyNumber, file.keyCount)) return Step::kFailed;
  uint32_t itemsSize = count * DiskItemSize(file.keys[keyNumber].keyLength);
  // The page is put together in place: count, leftmost child, the items.
  uint8_t page[kPageRecordHeadSize + kMaxItems * kItemStride + kPageRecordTrailerSize];
  if (!ReadJournal(playback, page + 4, 2 + itemsSize + kPageRecordTrailerSize, end)) return end;
  int32_t pageNumber = platform::ReadI32(page + kPageRecordHeadSize + itemsSize);
  if (!InRange(pageNumber, playback.allocCount[keyNumber])) return Step::kFailed;
  if (!playback.write) return Step::kNext;
  platform::WriteU16(page, count);
  std::memcpy(page + 2, page + kPageRecordHeadSize + itemsSize + 4, 4);
  FileWriteAt(file.indexFile, PageOffset(file, pageNumber, keyNumber), kPageRecordHeadSize + itemsSize, page);
  playback.wroteAnything = true;
  return IsamStatus.ok ? Step::kNext : Step::kFailed;
}

Step PlayHeaderRecord(Playback& playback) {
  IsamFile& file = playback.file;
  Step end = Step::kFailed;
  uint8_t rest[kHeaderRecordSize - 2];
  if (!ReadJournal(playback, rest, sizeof rest, end)) return end;
  int keyNumber = platform::ReadU16(rest);
  const uint8_t* image = rest + 2;
  int32_t value = platform::ReadI32(rest + 2 + kHeaderImageSize);
  KeyDescriptor values;
  if (keyNumber > file.keyCount || !SoundImage(file, keyNumber, image, values)) return Step::kFailed;
  int32_t& allocCount = playback.allocCount[keyNumber];
  int32_t target = platform::ReadI32(image);  // the image's freeHead
  if (value != kNoFreeChainValue) {
    // The slot the change took goes back to the chain with its old link. A
    // record's link is any four bytes (rule (4)); a page's is a page number.
    if (!InRange(target, allocCount)) return Step::kFailed;
    if (keyNumber != 0 && value != -1 && !InRange(value, allocCount)) return Step::kFailed;
  }
  allocCount = values.allocCount;
  if (!playback.write) return Step::kNext;
  KeyDescriptor& descriptor = file.keys[keyNumber];
  if (value != kNoFreeChainValue) {
    descriptor.freeHead = value;
    ReleasePageNumber(file, target, keyNumber);
    if (!IsamStatus.ok) return Step::kFailed;
  }
  descriptor.freeHead = values.freeHead;
  descriptor.freeCount = values.freeCount;
  descriptor.allocCount = values.allocCount;
  if (keyNumber != 0) {
    descriptor.rootPage = values.rootPage;
    descriptor.allowDuplicates = values.allowDuplicates;
    descriptor.entryCount = values.entryCount;
    if (file.slotCount < values.allocCount) file.slotCount = values.allocCount;
  }
  WriteKeyHeader(file, keyNumber);
  if (!IsamStatus.ok) return Step::kFailed;
  descriptor.headerDirty = 0;
  playback.wroteAnything = true;
  return Step::kNext;
}

// Behind a 2000 that follows records: a group's trailer, the records in use
// it overwrote, put back last (journal_group.h). A trailer cut short ends
// with its last whole entry: the overwrite behind it was never made.
Step PlayTrailer(Playback& playback) {
  IsamFile& file = playback.file;
  Step end = Step::kFailed;
  uint8_t marker[4];
  if (!ReadJournal(playback, marker, 4, end)) return end == Step::kEndOfJournal ? Step::kDialogArea : end;
  if (platform::ReadU32(marker) != kOverwriteMarker) return Step::kDialogArea;
  uint32_t recordLength = static_cast<uint32_t>(file.keys[0].pageLength);
  std::vector<uint8_t> entry(4 + recordLength);
  for (;;) {
    if (!ReadJournal(playback, entry.data(), static_cast<uint32_t>(entry.size()), end))
      return end == Step::kEndOfJournal ? Step::kDialogArea : end;
    int32_t recordNumber = platform::ReadI32(entry.data());
    if (!InRange(recordNumber, playback.allocCount[0])) return Step::kFailed;
    if (!playback.write) continue;
    FileWriteAt(file.dataFile, int64_t{recordNumber} * recordLength, recordLength, entry.data() + 4);
    if (!IsamStatus.ok) return Step::kFailed;
    playback.wroteAnything = true;
  }
}

// Reads the records from offset 1 to the journal's end or the dialog area's
// mark.
Step PlayRecords(Playback& playback) {
  IsamFile& file = playback.file;
  for (int key = 0; key <= file.keyCount; ++key) playback.allocCount[key] = file.keys[key].allocCount;
  FileSeek(file.diaFile, 1);
  if (!IsamStatus.ok) return Step::kFailed;
  for (;;) {
    Step step = Step::kFailed;
    uint8_t typeBytes[2];
    if (!ReadJournal(playback, typeBytes, 2, step)) return step;
    uint16_t type = platform::ReadU16(typeBytes);
    if (type >= 1 && type <= kMaxItems)
      step = PlayPageRecord(playback, type);
    else if (type == kHeaderRecordType)
      step = PlayHeaderRecord(playback);
    else if (type == kDialogMark)
      return file.diaFile.position > kDialogMarkOffset + 2 ? PlayTrailer(playback) : Step::kDialogArea;
    if (step != Step::kNext) return step;
  }
}

// Rule (5): what the playback wrote is on disk before the journal goes.
void ForcePlaybackToDisk(IsamFile& file, const Playback& playback) {
  KeyDescriptor& entry = file.keys[0];
  if (entry.headerDirty) {
    WriteKeyHeader(file, 0);
    if (!IsamStatus.ok) return;
    entry.headerDirty = 0;
    ForceToDisk(file, file.dataFile);
  } else if (playback.wroteAnything) {
    ForceToDisk(file, file.dataFile);
  }
  if (IsamStatus.ok && playback.wroteAnything && file.keyCount > 0) ForceToDisk(file, file.indexFile);
}

}  // namespace

void RollbackJournal(IsamFile& file) {
  if (file.readOnly) return SetFailure(kRollbackReadOnly);
  ResetStatus();
  DiscardPages(file);  // no page of the failed change may be written later
  Playback check{file, false};
  if (PlayRecords(check) == Step::kFailed) return SetFailure(kRollbackFailed);
  FileWriteAt(file.diaFile, 0, 1, &kDiaPlaceholder);
  if (!IsamStatus.ok) return SetFailure(kRollbackFailed);
  Playback playback{file, true};
  if (PlayRecords(playback) == Step::kFailed) return SetFailure(kRollbackFailed);
  if (IsSingleUser(file)) ForcePlaybackToDisk(file, playback);
  if (IsamStatus.ok) ResetJournal(file);
  if (!IsamStatus.ok) SetFailure(kRollbackFailed);
}

}  // namespace isam
