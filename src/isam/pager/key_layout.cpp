#include "isam/pager/key_layout.h"

#include <algorithm>

#include "isam/format/key_header.h"
#include "isam/format/status.h"
#include "isam/pager/page_stack.h"

namespace isam {

namespace {

// The key length a header's page length stands for, derived in the index
// format's 32-bit arithmetic: v = (pageLength * 10000 - 60000) div 62
// - 90000 must be a multiple of 10000 in 10000..300000. A page length that
// only passes through the wrap of the multiplication is refused as well.
bool DeriveKeyLength(int32_t pageLength, uint8_t& keyLength) {
  uint32_t scaled = static_cast<uint32_t>(pageLength) * 10000u - 60000u;
  int32_t v = static_cast<int32_t>(scaled) / 62 - 90000;
  if (v % 10000 != 0) {
    SetFailure(kPageLengthNotWhole);
    return false;
  }
  if (v < 10000 || v > 300000) {
    SetFailure(kDerivedKeyLengthOutOfRange);
    return false;
  }
  if (pageLength != PageLengthFor(v / 10000)) {
    SetFailure(kPageLengthNotWhole);
    return false;
  }
  keyLength = static_cast<uint8_t>(v / 10000);
  return true;
}

}  // namespace

void CreateKeyLayout(IsamFile& file, const KeySpec* keyTable) {
  file.slotSize = 0;
  for (int key = 1; key <= file.keyCount; ++key) {
    const KeySpec& spec = keyTable[key - 1];
    if (spec.keyLength < kMinKeyLength || spec.keyLength > kMaxKeyLength) {
      SetFailure(kKeyLengthOutOfRange);
      return;
    }
    KeyDescriptor& descriptor = file.keys[key];
    descriptor = KeyDescriptor{};
    descriptor.keyLength = spec.keyLength;
    descriptor.pageLength = 62 * spec.keyLength + 564;
    descriptor.slotOffset = file.slotSize;
    descriptor.allowDuplicates = spec.allowDuplicates;
    descriptor.headerDirty = 1;
    file.slotSize += descriptor.pageLength;
  }
  FileZeroAt(file.indexFile, 0, static_cast<uint32_t>(file.slotSize));
  if (!IsamStatus.ok) return;
  file.slotCount = 0;
  FlushPages(file, false);
  if (!IsamStatus.ok) return;
  FlushKeyHeaders(file);
}

void ReadKeyLayout(IsamFile& file) {
  for (int key = 1; key <= file.keyCount; ++key) {
    KeyDescriptor& descriptor = file.keys[key];
    descriptor.slotOffset = file.slotSize;
    ReadKeyHeader(file, key);
    if (!IsamStatus.ok) return;
    if (!DeriveKeyLength(descriptor.pageLength, descriptor.keyLength)) return;
    file.slotSize += descriptor.pageLength;
    file.slotCount = std::max(file.slotCount, descriptor.allocCount);
    descriptor.pathDepth = 0;
    descriptor.headerDirty = 0;
    descriptor.reusedFreePage = 0;
    descriptor.pathValid = 0;
  }
}

}  // namespace isam
