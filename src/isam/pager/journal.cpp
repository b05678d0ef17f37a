// Writing the journal: page and header records appended at the DIA file's
// position, the flushes of the write-ahead rule, and the frame of a change.
// Record layouts and the rules are in journal.h.
#include "isam/pager/journal.h"

#include <cstring>
#include <vector>

#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/frame_list.h"
#include "isam/pager/journal_group.h"
#include "isam/pager/journal_playback.h"
#include "isam/pager/page_stack.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

void AppendJournal(IsamFile& file, const uint8_t* bytes, uint32_t count) { AppendJournalRecords(file, bytes, count); }

// The frames marked journaled since their flags were last cleared. A change
// marks a few pages a level.
FrameList<64> markedFrames;

void ForgetAllocation(IsamFile& file) {
  file.journal.pageAllocated = false;
  file.journal.takenLink = kNoFreeChainValue;
}

}  // namespace

// A group's trailer (journal_group.h) follows the records. Once one is on
// disk it is written anew behind every append, in the same write, so that
// no part of it is left behind the new records; the position stays at the
// records' end. Before that, a group's records are held (G9).
void AppendJournalRecords(IsamFile& file, const uint8_t* bytes, uint32_t count) {
  JournalState& journal = file.journal;
  // Set first: a write that fails part-way may leave a record's beginning.
  journal.holdsRecords = true;
  journal.unflushed = true;
  if (journal.grouped && !journal.trailerOnDisk) {
    if (journal.unwritten.empty()) journal.unwrittenAt = file.diaFile.position;
    journal.unwritten.insert(journal.unwritten.end(), bytes, bytes + count);
    file.diaFile.position += count;
    return;
  }
  if (!journal.trailerOnDisk) return FileWrite(file.diaFile, bytes, count);
  std::vector<uint8_t> all(bytes, bytes + count);
  AppendTrailer(file, all);
  int64_t recordsEnd = file.diaFile.position + count;
  FileWrite(file.diaFile, all.data(), static_cast<uint32_t>(all.size()));
  if (!IsamStatus.ok) return;
  FileSeek(file.diaFile, recordsEnd);
  journal.trailerOwed = false;
}

// The trailer is needed on disk only before the overwritten records are
// written, which is at the group's end, after the journal is forced (G8):
// it goes with the records held, once, however many records the group
// overwrote. A write that fails keeps them held: a playback reads them
// there (journal_playback.cpp).
void WriteJournal(IsamFile& file) {
  JournalState& journal = file.journal;
  if (journal.unwritten.empty() && !journal.trailerOwed) return;
  const int64_t recordsEnd = file.diaFile.position;
  const int64_t at = journal.unwritten.empty() ? recordsEnd : journal.unwrittenAt;
  std::vector<uint8_t> bytes = journal.unwritten;
  AppendTrailer(file, bytes);
  FileWriteAt(file.diaFile, at, static_cast<uint32_t>(bytes.size()), bytes.data());
  file.diaFile.position = recordsEnd;
  if (!IsamStatus.ok) return;
  journal.unwritten.clear();
  journal.trailerOnDisk = !journal.overwritten.empty();
  journal.trailerOwed = false;
}

void TakeHeaderImage(const IsamFile& file, int keyNumber, uint8_t* image) {
  std::memset(image, 0, kHeaderImageSize);
  if (keyNumber == 0) {
    EncodeDataHeader(DataHeaderOf(file), image);
    return;
  }
  EncodeKeyHeader(file.keys[keyNumber], image);
}

void EncodeHeaderRecord(int keyNumber, const uint8_t* image, int32_t freeChainValue, uint8_t* record) {
  platform::WriteU16(record, kHeaderRecordType);
  platform::WriteU16(record + 2, static_cast<uint16_t>(keyNumber));
  std::memcpy(record + 4, image, kHeaderImageSize);
  platform::WriteI32(record + 4 + kHeaderImageSize, freeChainValue);
}

// The record is built apart from the page, which stays unpacked in its frame.
void JournalPage(IsamFile& file, IndexPage* page) {
  PageFrame& frame = *page->frame;
  int keyLength = file.keys[frame.keyNumber].keyLength;
  uint16_t count = ItemCount(*page);
  // A page without items has no record type: such a page is damaged.
  if (count < 1 || count > kMaxItems) return SetFailure(kChainCorrupt);
  uint32_t itemSize = DiskItemSize(keyLength);
  uint32_t itemsSize = count * itemSize;
  uint8_t record[kPageRecordHeadSize + kMaxItems * kItemStride + kPageRecordTrailerSize];
  platform::WriteU16(record, count);
  platform::WriteU16(record + 2, frame.keyNumber);
  std::memcpy(record + 4, page->bytes + 4, 2);  // the leftmost child's high word
  for (int item = 1; item <= count; ++item)
    std::memcpy(record + kPageRecordHeadSize + static_cast<uint32_t>(item - 1) * itemSize, ItemAddress(*page, item),
                itemSize);
  platform::WriteI32(record + kPageRecordHeadSize + itemsSize, frame.pageNumber);
  platform::WriteI32(record + kPageRecordHeadSize + itemsSize + 4, LeftmostChild(*page));
  AppendJournal(file, record, kPageRecordHeadSize + itemsSize + kPageRecordTrailerSize);
  if (IsamStatus.ok) MarkJournaled(frame);
}

void MarkJournaled(PageFrame& frame) {
  frame.journaled = true;
  ListFrame(markedFrames, &frame);
}

void JournalHeader(IsamFile& file, int keyNumber, const uint8_t* image, int32_t freeChainValue) {
  uint8_t record[kHeaderRecordSize];
  EncodeHeaderRecord(keyNumber, image, freeChainValue, record);
  AppendJournal(file, record, kHeaderRecordSize);
}

// The first record makes a playback write the record's first bytes back: it
// names the record as its image's freeHead, as a release would leave it. The
// second puts the header back as it was. Both go out in one write, so a
// journal cut short by the end of the program holds both or neither; record
// changes start with an empty journal, so the write lies in the DIA file's
// first sector. Bytes that read as -2 cannot be a value: then only the
// ordinary record is written, and the change puts them back itself when it
// fails.
void JournalRecordDeletion(IsamFile& file, const uint8_t* image, int32_t recordNumber, int32_t firstBytes) {
  uint8_t records[2 * kHeaderRecordSize];
  uint32_t size = 0;
  if (firstBytes != kNoFreeChainValue) {
    uint8_t naming[kHeaderImageSize];
    std::memcpy(naming, image, kHeaderImageSize);
    platform::WriteI32(naming, recordNumber);  // freeHead
    EncodeHeaderRecord(0, naming, firstBytes, records);
    size = kHeaderRecordSize;
  }
  EncodeHeaderRecord(0, image, kNoFreeChainValue, records + size);
  AppendJournal(file, records, size + kHeaderRecordSize);
}

void ForceToDisk(IsamFile& file, EngineFile& engineFile) {
  bool flushed = true;
  FileFlush(engineFile, flushed, !IsSingleUser(file));
  if (!IsamStatus.ok || flushed || &engineFile != &file.diaFile) return;
  int64_t size = 0;
  FileSeekEnd(engineFile, size);
}

void FlushJournal(IsamFile& file) {
  WriteJournal(file);
  if (!IsamStatus.ok) return;
  if (IsSingleUser(file) && file.journal.unflushed) {
    ForceToDisk(file, file.diaFile);
    if (!IsamStatus.ok) return;
    file.journal.unflushed = false;
  }
  ClearJournaledFlags();
}

void ClearJournaledFlags() {
  ForEachListedFrame(markedFrames, [](PageFrame* frame) {
    if (frame->journaled) frame->journaled = false;  // a frame never used stays untouched
  });
  ForgetListedFrames(markedFrames);
}

void CutJournalBack(IsamFile& file) {
  FileWriteAt(file.diaFile, 1, 0, nullptr);  // a write of no bytes cuts the file
  if (!IsamStatus.ok) return;
  file.journal.holdsRecords = false;
  file.journal.unflushed = true;
  ForgetGroupJournal(file);
  ClearJournaledFlags();
}

void ResetJournal(IsamFile& file) {
  CutJournalBack(file);
  if (IsamStatus.ok && IsSingleUser(file)) FlushJournal(file);
}

// Inside a group the journal holds the group's records: they stay.
void BeginJournaledChange(IsamFile& file) {
  ForgetAllocation(file);
  if (file.journal.holdsRecords && !InChangeGroup(file)) RollbackJournal(file);
}

// A reset that fails before cutting the file leaves the journal whole, and
// the change is played back like any failed one. One that cut the file but
// could not force it to disk leaves the change in place (it is on disk): the
// call reports the flush's failure.
void EndJournaledChange(IsamFile& file, int16_t undoneCode) {
  ForgetAllocation(file);
  // A change of a group stays in the journal until the group ends; a failed
  // one plays back the whole group.
  if (InChangeGroup(file) && IsamStatus.code == kOk) return;
  if (IsamStatus.code == kOk) {
    IsamStatusRecord outcome = IsamStatus;  // ok, or a refusal that changed nothing
    ResetStatus();
    ResetJournal(file);
    if (IsamStatus.ok) IsamStatus = outcome;
    if (IsamStatus.ok || !file.journal.holdsRecords) {
      ClearJournaledFlags();
      return;
    }
  }
  RollbackJournal(file);
  if (IsamStatus.ok) SetFailure(undoneCode);
  ClearJournaledFlags();
}

// A group journals the link of every slot it takes (journal_group.h).
bool FreeChainClosed(const IsamFile& file, int keyNumber) {
  return file.journalMode && keyNumber != 0 && file.journal.pageAllocated && !InChangeGroup(file);
}

void NoteAllocation(IsamFile& file, int keyNumber, int32_t takenLink) {
  if (!file.journalMode || keyNumber == 0 || file.journal.pageAllocated || InChangeGroup(file)) return;
  file.journal.pageAllocated = true;
  file.journal.takenLink = takenLink;
}

}  // namespace isam
