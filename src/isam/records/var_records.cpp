#include "isam/records/var_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "isam/calls/call_protocol.h"
#include "isam/calls/lock_operations.h"
#include "isam/format/status.h"
#include "isam/pager/free_chain.h"
#include "isam/pager/held_records.h"
#include "isam/pager/journal_group.h"
#include "isam/records/chain_image.h"
#include "isam/records/records.h"
#include "isam/records/section_chain.h"
#include "isam/records/section_runs.h"
#include "isam/records/var_record_rollback.h"
#include "platform/free_memory.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

struct RecordBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  uint16_t size = 0;  // 0: no buffer
};
RecordBuffer recordBuffer;

void ReleaseBuffer() {
  if (recordBuffer.size == 0) return;
  recordBuffer.bytes.reset();
  platform::GiveBackMemory(recordBuffer.size);
  recordBuffer.size = 0;
}

// The new buffer is reserved while the old one is still held; the old one is
// given back only once the new one exists.
bool ReserveBuffer(uint16_t size) {
  if (size == 0 || !platform::TakeMemory(size)) return false;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) {
    platform::GiveBackMemory(size);
    return false;
  }
  ReleaseBuffer();
  recordBuffer.bytes = std::move(bytes);
  recordBuffer.size = size;
  return true;
}

int32_t RecordLengthOf(const IsamFile& file) { return file.keys[0].pageLength; }

// The database passes the engine's entry checks (open, engine started).
bool Usable(IsamFile* file) {
  EnterCall(file, 0);
  bool usable = IsamStatus.ok;
  LeaveCall(file);
  return usable;
}

// Keeps a buffer of at least L bytes, or replaces it by one of exactly L.
bool EnsureBuffer(const IsamFile& file) {
  int32_t recordLength = RecordLengthOf(file);
  if (recordBuffer.size >= recordLength) return true;
  ReleaseBuffer();
  if (recordLength <= UINT16_MAX && ReserveBuffer(static_cast<uint16_t>(recordLength))) return true;
  SetFailure(kNoMemoryForRecordBuffer);
  return false;
}

// The chain of the record an engine call works on, read once by the call.
ChainImage chainImage;

// Deletes the sections of a chain read sound, from section `from` of the
// image on, first first. A failure ends the walk; the sections already
// deleted stay deleted unless the rollback puts them back.
void DeleteChain(IsamFile& file, const ChainImage& chain, size_t from, SectionRollback& rollback) {
  for (size_t i = from; i < chain.numbers.size(); ++i) {
    int32_t number = chain.numbers[i];
    if (!NoteOldSection(rollback, SectionRollback::Kind::kDeleted, number, chain.Section(i))) return;
    RecordDelete(&file, number);
    if (!IsamStatus.ok) {
      if (!StepTookEffect(kRecordDeleteRolledBack)) rollback.steps.pop_back();
      return;
    }
    rollback.changed = true;
  }
}

// A put or delete is made of several record calls. In journal mode one that
// fails is rolled back step by step (var_record_rollback.h). Otherwise a
// call that fails after others changed sections leaves the record half
// changed, whatever the failing call did itself, so the database is marked
// as a failed change.
void EndFailedOperation(SectionRollback& rollback) {
  if (InChangeGroup(rollback.file)) return;  // the group is played back as a whole
  if (rollback.file.journalMode) return RollBackSections(rollback);
  if (!rollback.changed) return;
  rollback.file.changedInCall = true;
  NoteFailedChange(rollback.file);
}

// Fills the record buffer as one section: the mark for a continuation, the
// data, zeros up to the trailer, the count and the link.
void FillSection(const IsamFile& file, bool first, const uint8_t* data, uint16_t count, int32_t link) {
  int32_t recordLength = RecordLengthOf(file);
  uint8_t* section = recordBuffer.bytes.get();
  std::memset(section, 0, static_cast<size_t>(recordLength));
  if (!first) section[0] = kContinuationMark;
  if (count > 0) std::memcpy(section + (first ? 0 : 1), data, count);
  platform::WriteU16(section + recordLength - kSectionTrailerSize, count);
  platform::WriteI32(section + recordLength - 4, link);
}

uint32_t ContinuationsFor(const IsamFile& file, uint32_t restLength) {
  uint32_t room = static_cast<uint32_t>(SectionRoom(RecordLengthOf(file), false));
  return (restLength + room - 1) / room;
}

// Adds the continuation sections for `rest` bytes, last first, so that each
// links to the one added before it. Returns the number of the first.
int32_t AddContinuations(IsamFile& file, const uint8_t* rest, uint32_t restLength, SectionRollback& rollback) {
  uint32_t room = static_cast<uint32_t>(SectionRoom(RecordLengthOf(file), false));
  int32_t next = 0;
  for (uint32_t i = ContinuationsFor(file, restLength); i >= 1; --i) {
    uint32_t start = (i - 1) * room;
    uint16_t count = static_cast<uint16_t>(std::min(room, restLength - start));
    FillSection(file, false, rest + start, count, next);
    int32_t added = 0;
    int32_t allocCount = file.keys[0].allocCount;
    RecordAdd(&file, added, recordBuffer.bytes.get());
    if (IsamStatus.ok || StepTookEffect(kRecordAddRolledBack)) NoteAddedSection(rollback, added, allocCount);
    if (!IsamStatus.ok) return 0;
    rollback.changed = true;
    next = added;
  }
  return next;
}

// Copies the bytes of a chain read sound into data, at most `room` bytes.
uint16_t CopyChain(const IsamFile& file, const ChainImage& chain, uint8_t* data, uint16_t room) {
  uint16_t copied = 0;
  for (size_t i = 0; i < chain.numbers.size() && room > 0; ++i) {
    bool first = i == 0;
    uint16_t count = std::min(platform::ReadU16(chain.Section(i) + RecordLengthOf(file) - kSectionTrailerSize), room);
    if (count > 0) std::memcpy(data + copied, chain.Section(i) + (first ? 0 : 1), count);
    copied = static_cast<uint16_t>(copied + count);
    room = static_cast<uint16_t>(room - count);
  }
  return copied;
}

// In a change group: the first bytes of every section of a sound chain are
// journaled before the first is deleted, so the journal is forced to disk
// once for them all.
void CoverChain(IsamFile& file, const ChainImage& chain, size_t from) {
  for (size_t i = from; i < chain.numbers.size() && IsamStatus.ok; ++i)
    CoverRecordFirstBytes(file, chain.numbers[i], chain.Section(i));
}

// Whether the chain read for the put holds the bytes after the first
// section's room exactly: then a put in a group keeps it. The record as
// stored is taken from the image, the way a get would copy it.
bool SameContinuations(IsamFile& file, const ChainImage& chain, const uint8_t* bytes, uint16_t length) {
  // Read as a get would, the first section counts among the sections and
  // its count is checked too.
  SectionFields fields;
  if (static_cast<int32_t>(chain.numbers.size()) > MaxSections(file) ||
      DecodeSection(file, chain.Section(0), true, fields) != SectionFault::none) {
    SetFailure(kChainCorrupt);
    return false;
  }
  std::vector<uint8_t> stored(kMaxVarRecordLength);
  uint16_t storedLength = CopyChain(file, chain, stored.data(), kMaxVarRecordLength);
  uint16_t firstRoom = static_cast<uint16_t>(SectionRoom(RecordLengthOf(file), true));
  return storedLength == length && length > firstRoom &&
         std::memcmp(stored.data() + firstRoom, bytes + firstRoom, length - firstRoom) == 0;
}

// A put in a change group (journal_group.h): the new continuations go into
// fresh slots, the old chain is deleted, and the first section, the one
// step the journal's records cannot rollback, is written last. A chain that
// already holds the new continuations stays.
void PutInGroup(IsamFile& file, int32_t recordNumber, const uint8_t* bytes, uint16_t length, int32_t oldLink) {
  uint16_t firstRoom = static_cast<uint16_t>(SectionRoom(RecordLengthOf(file), true));
  int32_t newLink = 0;
  if (oldLink != 0 && SameContinuations(file, chainImage, bytes, length)) {
    newLink = oldLink;
  } else {
    if (!IsamStatus.ok) return;
    SectionRollback rollback{file, {}, false};
    if (length > firstRoom) newLink = AddContinuations(file, bytes + firstRoom, length - firstRoom, rollback);
    if (IsamStatus.ok && oldLink != 0) CoverChain(file, chainImage, 1);
    if (IsamStatus.ok && oldLink != 0) DeleteChain(file, chainImage, 1, rollback);
    if (!IsamStatus.ok) return;
  }
  FillSection(file, true, bytes, std::min(length, firstRoom), newLink);
  RecordPut(&file, recordNumber, recordBuffer.bytes.get(), false);
}

// Appends one section to the plan's bytes, laid out as FillSection lays it.
void PlanSection(const IsamFile& file, SectionPlan& plan, bool first, const uint8_t* data, uint16_t count,
                 int32_t link) {
  FillSection(file, first, data, count, link);
  const uint8_t* section = recordBuffer.bytes.get();
  plan.bytes.insert(plan.bytes.end(), section, section + RecordLengthOf(file));
}

bool Planned(const SectionPlan& plan, int32_t number) {
  for (const SectionStep& step : plan.steps)
    if (step.number == number) return true;
  return false;
}

// The links the puts and deletes made in runs wrote into the sections they
// deleted, by section, while the data file keeps the stamp it had after
// their writes: the chain of deleted records from its head as it is on
// disk, so that taking a slot from it reads nothing. Single-user only, as the
// kept chain image (chain_image.h); at most kMostWrittenLinks, the newest.
struct WrittenLinks {
  const IsamFile* file = nullptr;
  uint64_t stamp = 0;
  std::vector<std::pair<int32_t, int32_t>> links;  // section, link
};
WrittenLinks writtenLinks;
constexpr size_t kMostWrittenLinks = 64;

const int32_t* WrittenLink(const IsamFile& file, int32_t section) {
  if (writtenLinks.file != &file || writtenLinks.stamp != file.dataFile.stamp || !IsSingleUser(file)) return nullptr;
  for (auto link = writtenLinks.links.rbegin(); link != writtenLinks.links.rend(); ++link)
    if (link->first == section) return &link->second;
  return nullptr;
}

// After a plan was written whole: the links it wrote join those still as
// written.
void NoteWrittenLinks(const IsamFile& file, const SectionPlan& plan) {
  if (!IsSingleUser(file)) return;
  if (writtenLinks.file != &file || writtenLinks.stamp != plan.stampBefore) writtenLinks.links.clear();
  std::erase_if(writtenLinks.links, [&](const auto& link) { return Planned(plan, link.first); });
  for (const SectionStep& step : plan.steps)
    if (step.kind == SectionStep::Kind::release)
      writtenLinks.links.emplace_back(step.number, platform::ReadI32(plan.bytes.data() + step.at));
  if (writtenLinks.links.size() > kMostWrittenLinks)
    writtenLinks.links.erase(writtenLinks.links.begin(),
                             writtenLinks.links.end() - static_cast<std::ptrdiff_t>(kMostWrittenLinks));
  writtenLinks.file = &file;
  writtenLinks.stamp = file.dataFile.stamp;
}

// The deletes of the chain's sections from `from` on, in chain order: each
// section's link takes the chain of deleted records' head, and the section
// becomes the head.
void PlanDeletes(IsamFile& file, SectionPlan& plan, size_t from) {
  KeyDescriptor& entry = file.keys[0];
  for (size_t i = from; i < chainImage.numbers.size(); ++i) {
    const int32_t number = chainImage.numbers[i];
    plan.steps.push_back(
        {SectionStep::Kind::release, number, 4, plan.bytes.size(), EntryStateOf(file), {}, chainImage.Section(i)});
    plan.bytes.resize(plan.bytes.size() + 4);
    platform::WriteI32(plan.bytes.data() + plan.bytes.size() - 4, entry.freeHead);
    entry.headerDirty = 1;
    entry.freeHead = number;
    ++entry.freeCount;
  }
}

// Writes a planned put or delete and ends its call. A failure after a step
// was made leaves the record half changed, as when a later record call of
// the operation fails: the database is marked as a failed change.
void WritePlan(IsamFile& file, const SectionPlan& plan) {
  size_t written = 0;
  if (WriteSectionRuns(file, plan, written)) {
    NoteWrittenLinks(file, plan);
  } else if (written > 0) {
    file.changedInCall = true;
    NoteFailedChange(file);
  }
  LeaveCall(&file);
}

// A put outside journal mode and change groups as one record call whose
// writes go in runs (section_runs.h): the slots of the new continuations are
// taken and the old ones given back in memory first, each as its record call
// would, then the sections are written in the record calls' order. False,
// with nothing changed, when the put is better made call by call: a slot
// handed out twice in one put (only a damaged chain of deleted records does
// that), or a chain of deleted records about to overflow its count.
bool PutInRuns(IsamFile& file, int32_t recordNumber, const uint8_t* bytes, uint16_t length) {
  const RecordEntryState start = EntryStateOf(file);
  const size_t oldSections = chainImage.numbers.size() - 1;
  if (start.freeCount > INT32_MAX - static_cast<int32_t>(oldSections)) return false;
  EnterCall(&file, kClassRecordChange);
  if (!IsamStatus.ok) {
    LeaveCall(&file);
    return true;
  }
  const uint32_t recordLength = static_cast<uint32_t>(RecordLengthOf(file));
  const uint16_t firstRoom = static_cast<uint16_t>(SectionRoom(RecordLengthOf(file), true));
  SectionPlan plan;
  plan.stampBefore = file.dataFile.stamp;
  int32_t next = 0;
  if (length > firstRoom) {
    const uint32_t room = static_cast<uint32_t>(SectionRoom(RecordLengthOf(file), false));
    const uint32_t restLength = length - firstRoom;
    for (uint32_t i = ContinuationsFor(file, restLength); i >= 1; --i) {
      SectionStep step{SectionStep::Kind::add, 0, recordLength, plan.bytes.size(), EntryStateOf(file), {}};
      step.number = AllocatePageNumber(file, 0, WrittenLink(file, file.keys[0].freeHead));
      const bool twice = IsamStatus.ok && (step.number == recordNumber || Planned(plan, step.number) ||
                                           std::find(chainImage.numbers.begin(), chainImage.numbers.end(),
                                                     step.number) != chainImage.numbers.end());
      if (!IsamStatus.ok || twice) {
        RestoreEntryState(file, start);
        LeaveCall(&file);
        return !twice;
      }
      step.taken = EntryStateOf(file);
      const uint32_t at = (i - 1) * room;
      const uint16_t count = static_cast<uint16_t>(std::min(room, restLength - at));
      PlanSection(file, plan, false, bytes + firstRoom + at, count, next);
      plan.steps.push_back(step);
      next = step.number;
    }
    length = firstRoom;
  }
  plan.unlinks = plan.steps.size();
  plan.steps.push_back({SectionStep::Kind::put, recordNumber, recordLength, plan.bytes.size(), EntryStateOf(file), {}});
  PlanSection(file, plan, true, bytes, length, next);
  PlanDeletes(file, plan, 1);
  WritePlan(file, plan);
  return true;
}

// A delete outside journal mode and change groups the same way: every
// section's link as its record call writes it, in runs.
bool DeleteInRuns(IsamFile& file) {
  if (file.keys[0].freeCount > INT32_MAX - static_cast<int32_t>(chainImage.numbers.size())) return false;
  EnterCall(&file, kClassRecordChange);
  if (IsamStatus.ok) {
    SectionPlan plan;
    plan.stampBefore = file.dataFile.stamp;
    PlanDeletes(file, plan, 0);
    WritePlan(file, plan);
  } else {
    LeaveCall(&file);
  }
  return true;
}

}  // namespace

bool RecordBufferAlloc(uint16_t size) {
  ResetStatus();
  return ReserveBuffer(size);
}

void RecordBufferFree() {
  ResetStatus();
  ReleaseBuffer();
}

uint16_t RecordBufferSize() { return recordBuffer.size; }

void VarRecordGet(IsamFile* file, int32_t recordNumber, void* data, uint16_t& length) {
  uint16_t room = std::min(length, kMaxVarRecordLength);
  length = 0;
  ResetStatus();
  if (!Usable(file) || !EnsureBuffer(*file)) return;
  bool tookLock = false;
  if (IsamIsShared(file) && !IsamIsReadLocked(file) && !IsamIsLocked(file)) {
    IsamReadLock(file);
    if (!IsamStatus.ok) return;
    tookLock = true;
  }
  // Read as by record gets, with their outcome for a failed read.
  EnterCall(file, 0);
  if (IsamStatus.ok && ReadChainImage(*file, recordNumber, ChainCheck::wholeRecord, chainImage))
    length = CopyChain(*file, chainImage, static_cast<uint8_t*>(data), room);
  LeaveCall(file);
  if (tookLock) {
    IsamStatusRecord readStatus = IsamStatus;
    IsamUnlock(file);
    if (IsamStatus.ok) IsamStatus = readStatus;
  }
}

// The new sections are added before the first section changes, and the old
// ones deleted only after it: no record links to a deleted section at any
// moment, and the put never reuses the slots of its own old chain. In
// journal mode a failure rolls back the steps made (var_record_rollback.h).
void VarRecordPut(IsamFile* file, int32_t recordNumber, const void* data, uint16_t length) {
  ResetStatus();
  if (!Usable(file) || !EnsureBuffer(*file)) return;
  // The old chain is checked before anything is written, so a damaged one
  // stops the put with the record as it was.
  if (!ReadChainImage(*file, recordNumber, ChainCheck::continuationsOnly, chainImage)) return;
  int32_t oldLink = chainImage.Link(*file, 0);
  size_t oldSections = chainImage.numbers.size() - 1;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (InChangeGroup(*file)) return PutInGroup(*file, recordNumber, bytes, length, oldLink);
  if (!file->journalMode && recordNumber >= 1 && PutInRuns(*file, recordNumber, bytes, length)) return;
  uint16_t firstRoom = static_cast<uint16_t>(SectionRoom(RecordLengthOf(*file), true));
  uint32_t newSections = length > firstRoom ? ContinuationsFor(*file, length - firstRoom) : 0;
  SectionRollback rollback{*file, {}, false};
  if (!StartSectionRollback(rollback, newSections + 1 + static_cast<uint32_t>(oldSections))) return;
  int32_t newLink = 0;
  if (newSections > 0) {
    newLink = AddContinuations(*file, bytes + firstRoom, length - firstRoom, rollback);
    if (!IsamStatus.ok) return EndFailedOperation(rollback);
    length = firstRoom;
  }
  if (file->journalMode &&
      !NoteOldSection(rollback, SectionRollback::Kind::kOverwritten, recordNumber, chainImage.Section(0)))
    return EndFailedOperation(rollback);
  FillSection(*file, true, bytes, length, newLink);
  RecordPut(file, recordNumber, recordBuffer.bytes.get(), false);
  if (IsamStatus.ok) rollback.changed = true;
  if (IsamStatus.ok) DeleteChain(*file, chainImage, 1, rollback);
  if (!IsamStatus.ok) EndFailedOperation(rollback);
}

void VarRecordDelete(IsamFile* file, int32_t recordNumber) {
  ResetStatus();
  if (!Usable(file) || !EnsureBuffer(*file)) return;
  if (recordNumber < 1 || recordNumber > file->keys[0].allocCount) return SetFailure(kRecordNumberOutOfRange);
  if (!ReadChainImage(*file, recordNumber, ChainCheck::wholeRecord, chainImage)) return;
  if (!file->journalMode && !InChangeGroup(*file) && DeleteInRuns(*file)) return;
  SectionRollback rollback{*file, {}, false};
  if (!StartSectionRollback(rollback, static_cast<uint32_t>(chainImage.numbers.size()))) return;
  if (InChangeGroup(*file)) CoverChain(*file, chainImage, 0);
  if (IsamStatus.ok) DeleteChain(*file, chainImage, 0, rollback);
  if (!IsamStatus.ok) EndFailedOperation(rollback);
}

}  // namespace isam
