#include "isam/format/index_page.h"

#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"

namespace isam {

namespace {
constexpr uint32_t kItemChildOffset = 4;
constexpr uint32_t kItemKeyOffset = 8;
}  // namespace

uint16_t ItemCount(const IndexPage& page) { return platform::ReadU16(page.bytes); }
void SetItemCount(IndexPage& page, uint16_t count) { platform::WriteU16(page.bytes, count); }
int32_t LeftmostChild(const IndexPage& page) { return platform::ReadI32(page.bytes + 2); }
void SetLeftmostChild(IndexPage& page, int32_t child) { platform::WriteI32(page.bytes + 2, child); }

uint8_t* ItemAddress(IndexPage& page, int item) {
  return page.bytes + kPageHeadSize + static_cast<uint32_t>(item - 1) * kItemStride;
}
const uint8_t* ItemAddress(const IndexPage& page, int item) {
  return page.bytes + kPageHeadSize + static_cast<uint32_t>(item - 1) * kItemStride;
}

int32_t ItemDataReference(const IndexPage& page, int item) { return platform::ReadI32(ItemAddress(page, item)); }
void SetItemDataReference(IndexPage& page, int item, int32_t reference) {
  platform::WriteI32(ItemAddress(page, item), reference);
}
int32_t ItemChild(const IndexPage& page, int item) {
  return platform::ReadI32(ItemAddress(page, item) + kItemChildOffset);
}
void SetItemChild(IndexPage& page, int item, int32_t child) {
  platform::WriteI32(ItemAddress(page, item) + kItemChildOffset, child);
}

// A length byte read from disk may exceed the field; it is read no further
// than the 30 characters the field holds.
std::string_view ItemKey(const IndexPage& page, int item) {
  const uint8_t* key = ItemAddress(page, item) + kItemKeyOffset;
  size_t length = std::min<size_t>(key[0], kKeyFieldSize - 1);
  return std::string_view(reinterpret_cast<const char*>(key + 1), length);
}

void SetItemKey(IndexPage& page, int item, std::string_view key) {
  uint8_t* field = ItemAddress(page, item) + kItemKeyOffset;
  size_t length = std::min<size_t>(key.size(), kKeyFieldSize - 1);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, key.data(), length);
}

// The count comes from disk: no more than 62 items are ever moved.
static int ItemsToMove(const IndexPage& page) { return std::min<int>(ItemCount(page), kMaxItems); }

void PackPage(IndexPage& page, int keyLength) {
  if (keyLength >= 30) return;
  uint32_t diskSize = DiskItemSize(keyLength);
  int count = ItemsToMove(page);
  for (int item = 2; item <= count; ++item)
    std::memmove(page.bytes + kPageHeadSize + static_cast<uint32_t>(item - 1) * diskSize, ItemAddress(page, item),
                 diskSize);
}

void UnpackPage(IndexPage& page, int keyLength) {
  if (keyLength >= 30) return;
  uint32_t diskSize = DiskItemSize(keyLength);
  for (int item = ItemsToMove(page); item >= 2; --item)
    std::memmove(ItemAddress(page, item), page.bytes + kPageHeadSize + static_cast<uint32_t>(item - 1) * diskSize,
                 diskSize);
}

}  // namespace isam
