#include "isam/pager/free_chain.h"

#include <cstdint>

#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/held_records.h"
#include "isam/pager/journal.h"
#include "isam/pager/journal_group.h"
#include "isam/pager/page_stack.h"
#include "platform/little_endian.h"

namespace isam {

namespace {

// Where the link of a free slot lies: in the data file for entry 0, at the
// page's place in the index file for a key.
EngineFile& ChainFile(IsamFile& file, int keyNumber) { return keyNumber == 0 ? file.dataFile : file.indexFile; }

int64_t ChainLinkOffset(const IsamFile& file, int32_t number, int keyNumber) {
  if (keyNumber == 0) return static_cast<int64_t>(number) * file.keys[0].pageLength;
  return PageOffset(file, number, keyNumber);
}

bool InAllocatedRange(const KeyDescriptor& descriptor, int32_t number) {
  return number >= 1 && number <= descriptor.allocCount;
}

}  // namespace

int32_t AllocatePageNumber(IsamFile& file, int keyNumber, const int32_t* knownLink) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  // A change in journal mode takes at most one page from the chain (journal.h);
  // a group never takes a record it deleted, whose bytes it keeps (journal_group.h).
  bool append = descriptor.freeHead == -1 || FreeChainClosed(file, keyNumber) ||
                (keyNumber == 0 && InChangeGroup(file) && DeletedInGroup(file, descriptor.freeHead));
  // A damaged header's count must not hand out number 0 (the header record,
  // or slot 0 with the key headers), nor run past the largest number or the
  // smallest free count.
  if (descriptor.allocCount < 0 || (append && descriptor.allocCount == INT32_MAX) ||
      (!append && descriptor.freeCount == INT32_MIN)) {
    SetFailure(kChainCorrupt);
    return 0;
  }
  if (append) {
    int32_t number = descriptor.allocCount + 1;
    if (keyNumber != 0 && number > file.slotCount) {
      FileZeroAt(file.indexFile, (int64_t{file.slotCount} + 1) * file.slotSize, static_cast<uint32_t>(file.slotSize));
      if (!IsamStatus.ok) return 0;
      ++file.slotCount;
    }
    descriptor.headerDirty = 1;
    descriptor.reusedFreePage = 0;
    descriptor.allocCount = number;
    NoteAllocation(file, keyNumber, kNoFreeChainValue);
    if (InChangeGroup(file)) CoverSlot(file, keyNumber, number);
    return number;
  }
  int32_t head = descriptor.freeHead;
  if (!InAllocatedRange(descriptor, head)) {
    SetFailure(kChainCorrupt);
    return 0;
  }
  int32_t link = 0;
  if (knownLink != nullptr) {
    link = *knownLink;
  } else {
    uint8_t linkBytes[4];
    if (keyNumber == 0)
      ReadRecordBytes(file, head, 0, 4, linkBytes);
    else
      FileReadAt(file.indexFile, PageOffset(file, head, keyNumber), 4, linkBytes);
    if (!IsamStatus.ok) return 0;
    link = platform::ReadI32(linkBytes);
  }
  if (link != -1 && !InAllocatedRange(descriptor, link)) {
    SetFailure(kChainCorrupt);
    return 0;
  }
  if (InChangeGroup(file) && !SlotCovered(file, keyNumber, head)) {
    JournalFirstBytes(file, keyNumber, head, link, false);
    if (!IsamStatus.ok) return 0;
  }
  descriptor.headerDirty = 1;
  descriptor.freeHead = link;
  descriptor.reusedFreePage = 1;
  --descriptor.freeCount;
  NoteAllocation(file, keyNumber, link);
  return head;
}

// The released slot's first 4 bytes take the chain's head (a record's are
// held in a change group). A write that fails after some of those bytes
// reached the file has changed the slot (a record's first bytes, or a
// page's), and so the database.
void ReleasePageNumber(IsamFile& file, int32_t pageNumber, int keyNumber) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  if (descriptor.freeCount == INT32_MAX) {
    SetFailure(kChainCorrupt);
    return;
  }
  descriptor.headerDirty = 1;
  uint8_t linkBytes[4];
  platform::WriteI32(linkBytes, descriptor.freeHead);
  EngineFile& chainFile = ChainFile(file, keyNumber);
  int64_t offset = ChainLinkOffset(file, pageNumber, keyNumber);
  if (keyNumber == 0)
    WriteRecordBytes(file, pageNumber, 0, 4, linkBytes, false);
  else
    FileWriteAt(chainFile, offset, 4, linkBytes);
  if (!IsamStatus.ok) {
    if (PartlyWritten(chainFile, offset)) file.changedInCall = true;
    return;
  }
  file.changedInCall = true;
  descriptor.freeHead = pageNumber;
  ++descriptor.freeCount;
}

void ReservePageNumbers(IsamFile& file, int keyNumber, int count, PageReservation& reservation) {
  reservation = PageReservation{};
  KeyDescriptor& descriptor = file.keys[keyNumber];
  for (int i = 0; i < count && i < PageReservation::kMostPages; ++i) {
    int32_t number = AllocatePageNumber(file, keyNumber);
    if (!IsamStatus.ok) {
      IsamStatusRecord failure = IsamStatus;
      ReturnUnusedPageNumbers(file, keyNumber, reservation);
      IsamStatus = failure;
      return;
    }
    reservation.pages[i] = number;
    reservation.fromFreeChain[i] = descriptor.reusedFreePage != 0;
    ++reservation.count;
  }
}

void ReturnUnusedPageNumbers(IsamFile& file, int keyNumber, PageReservation& reservation) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  for (; reservation.count > reservation.used; --reservation.count) {
    int last = reservation.count - 1;
    if (reservation.fromFreeChain[last]) {
      descriptor.freeHead = reservation.pages[last];
      ++descriptor.freeCount;
    } else {
      --descriptor.allocCount;
    }
  }
}

}  // namespace isam
