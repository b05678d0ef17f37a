#include "isam/btree/key_tree.h"

#include <algorithm>
#include <cstring>

#include "isam/pager/page_stack.h"
#include "platform/little_endian.h"

namespace isam {

namespace {
constexpr size_t kChildOffset = 4;
constexpr size_t kKeyOffset = 8;
}  // namespace

ItemBytes ReadItem(const IndexPage& page, int item) {
  ItemBytes bytes;
  std::memcpy(bytes.data(), ItemAddress(page, item), kItemStride);
  return bytes;
}

void WriteItem(IndexPage& page, int item, const ItemBytes& bytes) {
  std::memcpy(ItemAddress(page, item), bytes.data(), kItemStride);
}

ItemBytes MakeItem(int32_t dataReference, int32_t child, std::string_view key) {
  ItemBytes bytes{};
  platform::WriteI32(bytes.data(), dataReference);
  platform::WriteI32(bytes.data() + kChildOffset, child);
  size_t length = std::min<size_t>(key.size(), kKeyFieldSize - 1);
  bytes[kKeyOffset] = static_cast<uint8_t>(length);
  if (length > 0) std::memcpy(bytes.data() + kKeyOffset + 1, key.data(), length);
  return bytes;
}

int32_t ItemBytesChild(const ItemBytes& bytes) { return platform::ReadI32(bytes.data() + kChildOffset); }
void SetItemBytesChild(ItemBytes& bytes, int32_t child) { platform::WriteI32(bytes.data() + kChildOffset, child); }

void WriteItems(IndexPage& page, int first, const ItemBytes* items, int count) {
  for (int i = 0; i < count; ++i) WriteItem(page, first + i, items[i]);
}

void ReadItems(const IndexPage& page, int first, int count, ItemBytes* items) {
  for (int i = 0; i < count; ++i) items[i] = ReadItem(page, first + i);
}

void InsertItem(IndexPage& page, int item, const ItemBytes& bytes) {
  int count = ItemCount(page);
  if (item <= count)
    std::memmove(ItemAddress(page, item + 1), ItemAddress(page, item), static_cast<size_t>(count - item + 1) * kItemStride);
  WriteItem(page, item, bytes);
  SetItemCount(page, static_cast<uint16_t>(count + 1));
}

void RemoveItem(IndexPage& page, int item) {
  int count = ItemCount(page);
  if (item < count)
    std::memmove(ItemAddress(page, item), ItemAddress(page, item + 1), static_cast<size_t>(count - item) * kItemStride);
  SetItemCount(page, static_cast<uint16_t>(count - 1));
}

IndexPage* FetchTreePage(IsamFile& file, int keyNumber, int32_t pageNumber) {
  if (pageNumber < 1 || pageNumber > file.keys[keyNumber].allocCount) {
    SetFailure(kTreeCorrupt);
    return nullptr;
  }
  IndexPage* page = FetchPage(file, pageNumber, keyNumber);
  if (page != nullptr && ItemCount(*page) > kMaxItems) {
    SetFailure(kTreeCorrupt);
    return nullptr;
  }
  return page;
}

bool PeekTreeItemCount(IsamFile& file, int keyNumber, int32_t pageNumber, int& count) {
  if (pageNumber < 1 || pageNumber > file.keys[keyNumber].allocCount) {
    SetFailure(kTreeCorrupt);
    return false;
  }
  count = PeekItemCount(file, pageNumber, keyNumber);
  return IsamStatus.ok;
}

uint16_t KeyCallClass(uint16_t callClass, int keyNumber) {
  bool fits = keyNumber >= 1 && keyNumber <= 0xFF;
  return static_cast<uint16_t>(callClass | (fits ? keyNumber : 0));
}

}  // namespace isam
