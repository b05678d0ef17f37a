#pragma once
// Index pages on disk and in memory.
//
// On disk (pageLength = 62 * (keyLength + 9) + 6 bytes reserved; only
// 6 + count * (keyLength + 9) written; little-endian):
//
// OFFSET                   | SIZE          | DESCRIPTION
// -------------------------+---------------+-----------------------------------
//                        0 | 2             | item count 1..62 (0 only transiently)
//                        2 | 4             | leftmost child page (0 in a leaf)
// 6 + (i-1)*(keyLength+9)  | 4             | item i: data reference
//                       +4 | 4             | item i: child with the greater entries
//                       +8 | keyLength + 1 | item i: key (length byte, characters)
//
// A free page holds the next free page of the same key (-1 for the last) in
// its first 4 bytes.
//
// In memory every item is widened to a 39-byte stride (key room for 30
// characters), so item i starts at 6 + (i-1) * 39 whatever the key length.
// UnpackPage spreads disk items to that stride, PackPage closes them up again
// before a write.
#include <cstdint>
#include <string_view>

namespace isam {

struct PageFrame;

constexpr int kMaxItems = 62;
constexpr int kMinItems = 31;  // every page but the root
constexpr uint32_t kPageHeadSize = 6;
constexpr uint32_t kItemStride = 39;
constexpr uint32_t kKeyFieldSize = 31;
// Room for a full packed page and the 8-byte trailer of a journal record.
constexpr uint32_t kPageBufferSize = 2432;

struct IndexPage {
  uint8_t bytes[kPageBufferSize];
  PageFrame* frame;  // the frame that owns this buffer
};

constexpr uint32_t DiskItemSize(int keyLength) { return static_cast<uint32_t>(keyLength) + 9; }

uint16_t ItemCount(const IndexPage& page);
void SetItemCount(IndexPage& page, uint16_t count);
int32_t LeftmostChild(const IndexPage& page);
void SetLeftmostChild(IndexPage& page, int32_t child);

// Items are numbered 1..62.
uint8_t* ItemAddress(IndexPage& page, int item);
const uint8_t* ItemAddress(const IndexPage& page, int item);
int32_t ItemDataReference(const IndexPage& page, int item);
void SetItemDataReference(IndexPage& page, int item, int32_t reference);
int32_t ItemChild(const IndexPage& page, int item);
void SetItemChild(IndexPage& page, int item, int32_t child);
// The key as its characters (length byte not included).
std::string_view ItemKey(const IndexPage& page, int item);
// Stores a key of at most 30 characters (longer is cut).
void SetItemKey(IndexPage& page, int item, std::string_view key);

void PackPage(IndexPage& page, int keyLength);
void UnpackPage(IndexPage& page, int keyLength);

}  // namespace isam
