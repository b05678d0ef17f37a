// The bookkeeping of a change group (rules in journal_group.h): which
// headers and slots its journal already covers, and the records it carries
// behind them.
#include "isam/pager/journal_group.h"

#include <algorithm>
#include <cstring>

#include "isam/format/dia_file.h"
#include "isam/format/status.h"
#include "isam/pager/journal.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

constexpr uint64_t kDeletedRecordKey = 0x80;  // beside the key number: only the first bytes are kept

uint64_t SlotId(uint64_t key, int32_t number) { return key << 32 | static_cast<uint32_t>(number); }

bool Holds(const IsamFile& file, uint64_t id) {
  const std::vector<uint64_t>& covered = file.journal.covered;
  return std::find(covered.begin(), covered.end(), id) != covered.end();
}

}  // namespace

bool InChangeGroup(const IsamFile& file) { return file.journalMode && file.journal.grouped; }

// The image is handed out even when its record could not be written: a
// failed change puts the header back from it.
void JournalGroupHeader(IsamFile& file, int keyNumber, uint8_t* image) {
  JournalState& journal = file.journal;
  uint8_t* startImage = journal.startImages[static_cast<size_t>(keyNumber)].data();
  uint16_t bit = static_cast<uint16_t>(1u << keyNumber);
  if ((journal.headersJournaled & bit) == 0) {
    TakeHeaderImage(file, keyNumber, startImage);
    JournalHeader(file, keyNumber, startImage, kNoFreeChainValue);
    if (IsamStatus.ok) journal.headersJournaled |= bit;
  }
  std::memcpy(image, startImage, kHeaderImageSize);
}

bool SlotCovered(const IsamFile& file, int keyNumber, int32_t number) {
  uint64_t key = static_cast<uint64_t>(keyNumber);
  return Holds(file, SlotId(key, number)) || (keyNumber == 0 && Holds(file, SlotId(kDeletedRecordKey, number)));
}

bool DeletedInGroup(const IsamFile& file, int32_t recordNumber) {
  return Holds(file, SlotId(kDeletedRecordKey, recordNumber));
}

bool CoverSlot(IsamFile& file, int keyNumber, int32_t number) {
  if (SlotCovered(file, keyNumber, number)) return false;
  file.journal.covered.push_back(SlotId(static_cast<uint64_t>(keyNumber), number));
  return true;
}

// The naming record leaves the header as its image says, with the slot as
// freeHead; the ordinary record behind it puts the header as the group found
// it. Both go out in one write. Both carry the image of the group's own
// record of the header (G1), journaled here first when the group has not
// changed the header yet (a chain's sections are covered before the first
// is deleted): a journal cut short behind them then ends with the header as
// the group found it, never with an image an earlier group took.
void JournalFirstBytes(IsamFile& file, int keyNumber, int32_t number, int32_t firstBytes, bool deletedRecord) {
  uint8_t found[kHeaderImageSize];
  JournalGroupHeader(file, keyNumber, found);
  if (!IsamStatus.ok) return;
  const uint8_t* startImage = file.journal.startImages[static_cast<size_t>(keyNumber)].data();
  uint8_t naming[kHeaderImageSize];
  std::memcpy(naming, startImage, kHeaderImageSize);
  platform::WriteI32(naming, number);  // freeHead
  uint8_t records[2 * kHeaderRecordSize];
  EncodeHeaderRecord(keyNumber, naming, firstBytes, records);
  EncodeHeaderRecord(keyNumber, startImage, kNoFreeChainValue, records + kHeaderRecordSize);
  AppendJournalRecords(file, records, sizeof records);
  if (!IsamStatus.ok) return;
  uint64_t key = deletedRecord ? kDeletedRecordKey : static_cast<uint64_t>(keyNumber);
  file.journal.covered.push_back(SlotId(key, number));
}

void JournalOverwrite(IsamFile& file, int32_t recordNumber, const uint8_t* before) {
  std::vector<uint8_t>& overwritten = file.journal.overwritten;
  size_t size = overwritten.size();
  uint32_t recordLength = static_cast<uint32_t>(file.keys[0].pageLength);
  overwritten.resize(size + 4 + recordLength);
  platform::WriteI32(overwritten.data() + size, recordNumber);
  std::memcpy(overwritten.data() + size + 4, before, recordLength);
  // The trailer is written when the journal is forced (journal.cpp). The
  // journal holds a record from now on, as if it were on disk already: a
  // group that overwrites records and journals nothing else is still kept at
  // its end (or played back), and its held records are written.
  file.journal.trailerOwed = true;
  file.journal.holdsRecords = true;
  file.journal.unflushed = true;
  CoverSlot(file, 0, recordNumber);
}

void AppendTrailer(const IsamFile& file, std::vector<uint8_t>& bytes) {
  const std::vector<uint8_t>& overwritten = file.journal.overwritten;
  if (overwritten.empty()) return;
  size_t size = bytes.size();
  bytes.resize(size + kTrailerHeadSize);
  platform::WriteU16(bytes.data() + size, kDialogMark);
  platform::WriteU32(bytes.data() + size + 2, kOverwriteMarker);
  bytes.insert(bytes.end(), overwritten.begin(), overwritten.end());
}

void ForgetGroupJournal(IsamFile& file) {
  JournalState& journal = file.journal;
  journal.covered.clear();
  journal.headersJournaled = 0;
  journal.overwritten.clear();
  journal.trailerOnDisk = false;
  journal.trailerOwed = false;
  journal.unwritten.clear();
  journal.held.clear();
}

}  // namespace isam
