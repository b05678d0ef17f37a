// Free chains: the deleted records of a data file (entry 0) and the free
// pages of each key share one scheme. A free slot holds the number of the
// next free one in its first 4 bytes (-1 for the last); the chain starts at
// freeHead and has freeCount members. Slots are never given back to the file
// system: files do not shrink.
#include <cstdint>

#include "isam/page_stack.h"
#include "isam/status.h"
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

int32_t AllocatePageNumber(IsamFile& file, int keyNumber) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  // A damaged header's count must not hand out number 0 (the header record,
  // or slot 0 with the key headers) nor run past the largest number.
  if (descriptor.allocCount < 0 || (descriptor.freeHead == -1 && descriptor.allocCount == INT32_MAX)) {
    SetFailure(kChainCorrupt);
    return 0;
  }
  if (descriptor.freeHead == -1) {
    int32_t number = descriptor.allocCount + 1;
    if (keyNumber != 0 && number > file.slotCount) {
      FileZeroAt(file.indexFile, static_cast<int64_t>(file.slotCount + 1) * file.slotSize,
                 static_cast<uint32_t>(file.slotSize));
      if (!IsamStatus.ok) return 0;
      ++file.slotCount;
    }
    descriptor.headerDirty = 1;
    descriptor.reusedFreePage = 0;
    descriptor.allocCount = number;
    return number;
  }
  int32_t head = descriptor.freeHead;
  if (!InAllocatedRange(descriptor, head)) {
    SetFailure(kChainCorrupt);
    return 0;
  }
  uint8_t linkBytes[4];
  FileReadAt(ChainFile(file, keyNumber), ChainLinkOffset(file, head, keyNumber), 4, linkBytes);
  if (!IsamStatus.ok) return 0;
  int32_t link = platform::ReadI32(linkBytes);
  if (link != -1 && !InAllocatedRange(descriptor, link)) {
    SetFailure(kChainCorrupt);
    return 0;
  }
  descriptor.headerDirty = 1;
  descriptor.freeHead = link;
  descriptor.reusedFreePage = 1;
  --descriptor.freeCount;
  return head;
}

void ReleasePageNumber(IsamFile& file, int32_t pageNumber, int keyNumber) {
  KeyDescriptor& descriptor = file.keys[keyNumber];
  descriptor.headerDirty = 1;
  uint8_t linkBytes[4];
  platform::WriteI32(linkBytes, descriptor.freeHead);
  FileWriteAt(ChainFile(file, keyNumber), ChainLinkOffset(file, pageNumber, keyNumber), 4, linkBytes);
  if (!IsamStatus.ok) return;
  descriptor.freeHead = pageNumber;
  ++descriptor.freeCount;
}

}  // namespace isam
